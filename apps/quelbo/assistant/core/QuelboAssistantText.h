#pragma once

#include <QString>

// Lengths and limits of the assistant count user-perceived characters
// (extended grapheme clusters), not UTF-16 units.
namespace QuelboAssistantText {

qsizetype characterCount(const QString &text);
// The first `count` characters (all of the text when shorter).
QString prefix(const QString &text, qsizetype count);
// Without white space and line breaks at either end (Unicode white space).
QString trimmed(const QString &text);

} // namespace QuelboAssistantText
