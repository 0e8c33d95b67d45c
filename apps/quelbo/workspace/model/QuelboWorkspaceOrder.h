#pragma once

#include <QList>
#include <QPair>
#include <QString>

struct QuelboBookmark;
struct QuelboProfilerEntry;
struct QuelboProjectDiagnostic;

// The orders of the workspace model's sorted lists. Two comparisons of texts:
// the file browser's order (letter case ignored, runs of digits by value) and
// the plain order (Unicode scalar values after canonical composition, letter
// case counting, so "B.py" comes before "a.py"). Every sort is stable.
namespace QuelboWorkspaceOrder {

// Negative, zero or positive.
int localizedCompare(const QString &a, const QString &b);
int plainCompare(const QString &a, const QString &b);

// Path (plain), line, column, kind ("bookmark" before "breakpoint"); the
// condition takes no part.
bool bookmarkSortsBefore(const QuelboBookmark &a, const QuelboBookmark &b);
void sortBookmarks(QList<QuelboBookmark> &bookmarks);

// Stepping between diagnostics: path (file browser's order), line, column.
bool diagnosticNavigationBefore(const QuelboProjectDiagnostic &a, const QuelboProjectDiagnostic &b);
// The list after an analysis: path (plain), line, column, message (plain).
bool diagnosticListBefore(const QuelboProjectDiagnostic &a, const QuelboProjectDiagnostic &b);
void sortDiagnosticsForList(QList<QuelboProjectDiagnostic> &diagnostics);

// The costliest function first (cumulative time, descending).
void sortProfilerEntries(QList<QuelboProfilerEntry> &entries);

// Package index addresses in the file browser's order.
void sortAddresses(QList<QString> &addresses);

// Environment variable pairs by name (plain); values are not compared.
void sortNameValuePairs(QList<QPair<QString, QString>> &pairs);

} // namespace QuelboWorkspaceOrder
