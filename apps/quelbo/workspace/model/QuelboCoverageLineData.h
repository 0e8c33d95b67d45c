#pragma once

#include <QSet>

// The coverage marks of one file's gutter; empty sets for a file without data.
struct QuelboCoverageLineData {
    QSet<qint64> covered;
    QSet<qint64> uncovered;
    QSet<qint64> partial;

    bool operator==(const QuelboCoverageLineData &) const = default;
};
