#pragma once

#include <QRegularExpression>

// Builds the editor's patterns so that they read as the ICU dialect does:
// Unicode classes for \w, \d and \s, word boundaries that count combining
// marks as word characters, and every line terminator (CR, LF,
// CR LF, VT, FF, NEL, LS, PS) ends a line for ".", "^" and "$".
namespace QuelboEditorRegex {

QRegularExpression compile(QStringView pattern,
                           QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption);

} // namespace QuelboEditorRegex
