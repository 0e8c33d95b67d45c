#pragma once

#include <QString>

#include <optional>

// Lengths and limits of the assistant count user-perceived characters
// (extended grapheme clusters), not UTF-16 units.
namespace QuelboAssistantText {

qsizetype characterCount(const QString &text);
// The first `count` characters (all of the text when shorter).
QString prefix(const QString &text, qsizetype count);
// Without white space and line breaks at either end (Unicode white space).
QString trimmed(const QString &text);

// The body of the only block a reply opens with `marker`: none when the
// marker is missing or repeated, or no line after it starts with "```". With
// `strict`, nothing but white space may follow the marker or the closing
// fence on their lines. The body is returned as written.
std::optional<QString> fencedBody(const QString &marker, const QString &reply, bool strict);

// A count with its noun: "1 model", "2 models" (the plural adds an "s").
QString counted(qsizetype count, const QString &noun);

} // namespace QuelboAssistantText
