#pragma once

#include "apps/quelbo/project/QuelboProfilerEntry.h"

#include <QString>

// A profiler row's identity: file, line and function joined by ":".
QString profilerEntryID(const QuelboProfilerEntry &entry);
