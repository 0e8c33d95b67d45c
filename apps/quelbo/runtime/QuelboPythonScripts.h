#pragma once

#include <QString>
#include <QStringList>

class QJsonObject;

#include <expected>

// The Python files the application runs, shipped in share/quelbo/python/.
namespace QuelboPythonScripts {
// The text of share/quelbo/python/<fileName>, read on first use and kept for
// the life of the process; or, when it cannot be read, the message to show
// (logged as an error the first time).
std::expected<QString, QString> source(const QString &fileName);
// One script to run whole: the sources of `fileNames` in order, then the call
// `function('<request as base64 JSON>'<moreArguments>)`.
std::expected<QString, QString> withCall(const QStringList &fileNames, const QString &function, const QJsonObject &request,
                                         const QString &moreArguments = {});
} // namespace QuelboPythonScripts
