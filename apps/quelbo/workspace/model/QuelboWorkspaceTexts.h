#pragma once

#include "apps/quelbo/runtime/QuelboProfilerEntry.h"

#include <QString>

// The text trimmed of white space and line breaks, or the fallback (as it
// stands) when nothing is left.
QString trimmedOrFallback(const QString &text, const QString &fallback);

// A profiler row's identity: file, line and function joined by ":".
QString profilerEntryID(const QuelboProfilerEntry &entry);
