#pragma once

#include <QString>

// The size bound every transcript (terminal, console, debugger) keeps: once
// its UTF-8 form grows beyond 512 KiB it is cut to its last 393,216
// user-perceived characters, so plain text can grow by at least 128 KiB
// before the next cut.
namespace QuelboTranscript {

inline constexpr qsizetype byteLimit = 524288;
inline constexpr qsizetype keptCharacters = 393216;

// Appends in place, then cuts when the bound is passed.
void appendCapped(QString &transcript, const QString &text);

// The UTF-8 length of a text without encoding it.
qsizetype utf8Length(const QString &text);

// The last `count` grapheme clusters of the text (all of it when shorter).
QString lastCharacters(const QString &text, qsizetype count);

} // namespace QuelboTranscript
