#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// One row of a side-by-side comparison: the original line on the left, the
// working line on the right, either side possibly absent. `id` is the row's
// position in its diff.
struct QuelboGitDiffRow {
    // Characters of a side's text (UTF-16 offsets) that differ from the line
    // beside it; only a changed line paired with its old form has any.
    struct Span {
        qsizetype start = 0;
        qsizetype length = 0;
        bool operator==(const Span &) const = default;
    };

    qint64 id = 0;
    std::optional<qint64> originalLine;
    std::optional<QString> originalText;
    std::optional<qint64> workingLine;
    std::optional<QString> workingText;
    bool originalChanged = false;
    bool workingChanged = false;
    QList<Span> originalMarks;
    QList<Span> workingMarks;

    bool operator==(const QuelboGitDiffRow &) const = default;
};
