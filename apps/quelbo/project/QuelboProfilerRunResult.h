#pragma once

#include "QuelboProfilerEntry.h"

#include <QList>
#include <QString>

// What one profiled run of a project's program reports: its rows, the
// program's output, how long it ran and how it exited.
struct QuelboProfilerRunResult {
    QList<QuelboProfilerEntry> entries;
    QString output;
    double duration = 0;
    qint64 totalCalls = 0;
    qint64 primitiveCalls = 0;
    qint64 exitCode = 0;
};
