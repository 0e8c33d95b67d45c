#pragma once

#include "QuelboFoldRegion.h"
#include "QuelboEditorLanguage.h"

#include <QList>
#include <QString>

#include <optional>

// Finds the foldable regions of a text: Python by indentation, HTML by tag
// pairs, Markdown by headings and fences, CSS, JavaScript and JSON by braces.
// Pure; safe on any thread.
namespace QuelboFolding {

struct LineRecord
{
    int number = 0;
    QuelboTextRange range;  // the whole line, terminator included
    QString text;                 // without line-break characters at either end
    int indentation = 0;          // leading spaces and tabs, a tab counting four
    bool operator==(const LineRecord &) const = default;
};

QList<LineRecord> lineRecords(const QString &text);
QList<QuelboFoldRegion> regions(QuelboEditorLanguage language, const QString &text);

// The text with every unit of a Python string literal or comment replaced by a
// space; line breaks are kept, so lengths and line ranges are unchanged.
QString maskedPythonText(const QString &text);

// The region a chevron click on line toggles: the innermost one starting at or
// containing the line (first in order when two are equally small).
std::optional<QuelboFoldRegion> innermostRegion(const QList<QuelboFoldRegion> &regions, int line);

} // namespace QuelboFolding
