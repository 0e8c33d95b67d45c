#pragma once

#include "apps/quelbo/workspace/model/QuelboEditorResult.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

// How texts and records cross into the editor page and back.
namespace QuelboACEPageText {

// Base64 of the compact JSON of a record: a script argument that needs no escaping.
QString recordArgument(const QJsonObject &record);
// Standard Base64 decoded strictly, then strict UTF-8; none on either fault.
std::optional<QString> decodeBase64Text(const QString &base64);
// A file's bytes as text: the detected encoding, else UTF-8; none when the
// bytes are not valid in it.
std::optional<QString> decodeFile(const QByteArray &bytes);
// The page's answer to main.get_content(): {"content": Base64 text}. An
// invalid value is the page's "none".
std::optional<QString> contentFromReply(const QVariant &reply);
// FNV-1a over the UTF-16 units, as the page computes it: with the length, a
// cheap check that the page and the host hold the same text.
quint32 textHash(QStringView text);
// The page's answer to main.get_selection_range(): location and length.
std::optional<QuelboEditorSelection> selectionFromReply(const QVariant &reply);

} // namespace QuelboACEPageText
