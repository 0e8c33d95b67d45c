#pragma once

#include "QuelboTextRange.h"

#include <QString>
#include <QStringView>

// Small text primitives shared by the editor rules, in UTF-16 units. Line
// ranges follow the text system: a line ends after LF, CR, CR LF, NEL, LINE
// SEPARATOR or PARAGRAPH SEPARATOR, and includes its terminator.
namespace QuelboEditorText {

// Spaces, tabs and the other space separators; never line breaks.
bool isHorizontalSpace(QChar c);
// The characters the text system counts as ending a line.
bool isLineBreak(QChar c);

// The range of the whole line holding position p, terminator included.
QuelboTextRange lineRange(QStringView text, qsizetype p);
// The whole lines touched by r, terminators included.
QuelboTextRange lineRange(QStringView text, QuelboTextRange r);

// The line break at the end of s, recognised as "\r\n", "\n" or "\r"; empty when none.
QStringView trailingLineBreak(QStringView s);

// s without the characters of which `remove` holds at both ends.
QStringView trimmedWhere(QStringView s, bool (*remove)(QChar));
// s without horizontal space at both ends.
QStringView trimmedHorizontal(QStringView s);
// The leading run of spaces and tab characters.
QStringView leadingSpacesAndTabs(QStringView s);
// Width of the leading run of spaces and tabs, a tab counting four.
int indentationWidth(QStringView s);

// Splits at LF, CR and CR LF (each one break); empty lines are kept and the
// text after the last break is the last line.
QList<QStringView> splitLines(QStringView text);
// As splitLines, also breaking at VT, FF, NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR.
QList<QStringView> splitLinesAllBreaks(QStringView text);

} // namespace QuelboEditorText

#include <functional>

namespace QuelboEditorText {

// Calls body with each grapheme cluster (user-perceived character) of text in
// order, so a bracket carrying a combining mark is not a bracket.
void forEachGrapheme(QStringView text, const std::function<void(QStringView)> &body);

} // namespace QuelboEditorText

namespace QuelboEditorText {

// One piece of a block of lines split at "\n" (a block ending with "\n" gives a
// last, empty piece). A CR before the LF is kept apart, so a CR LF line reads
// like an LF line and keeps its ending when joined again.
struct LinePiece
{
    QStringView content;
    QStringView carriageReturn;
};
QList<LinePiece> linePieces(QStringView block);
// Joins rewritten pieces with "\n", each followed by its own CR.
QString joinLinePieces(const QList<LinePiece> &pieces, const std::function<QString(QStringView)> &rewrite);

} // namespace QuelboEditorText
