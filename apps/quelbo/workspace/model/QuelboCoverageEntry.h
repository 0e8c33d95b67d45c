#pragma once

#include <QString>

// One row of the coverage table; "TOTAL" names the summary row.
struct QuelboCoverageEntry {
    QString name;
    qint64 statements = 0;
    qint64 missed = 0;
    qint64 percent = 0;
    QString missingLines;

    QString id() const { return name; }
    bool operator==(const QuelboCoverageEntry &) const = default;
};
