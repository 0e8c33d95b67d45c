#pragma once

#include <QString>

#include <expected>

// The Python files the application runs, shipped in share/quelbo/python/.
namespace QuelboPythonScripts {
// The text of share/quelbo/python/<fileName>, read on first use and kept for
// the life of the process; or, when it cannot be read, the message to show
// (logged as an error the first time).
std::expected<QString, QString> source(const QString &fileName);
} // namespace QuelboPythonScripts
