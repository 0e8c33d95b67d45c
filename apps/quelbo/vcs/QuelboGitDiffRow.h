#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// One row of a side-by-side comparison: the original line on the left, the
// working line on the right, either side possibly absent. `id` is the row's
// position in its diff.
struct QuelboGitDiffRow {
    qint64 id = 0;
    std::optional<qint64> originalLine;
    std::optional<QString> originalText;
    std::optional<qint64> workingLine;
    std::optional<QString> workingText;
    bool originalChanged = false;
    bool workingChanged = false;

    bool operator==(const QuelboGitDiffRow &) const = default;
};
