/*
 * Compares and sorts the workspace's lists by two text orders, a localized one and a plain one
 * that does not depend on locale. The compound comparisons go key by key and reach the next key
 * only on a tie. The sort functions work in place and hand such a comparison to std::stable_sort,
 * so elements that tie on all compared keys keep their incoming order.
 */
#include "QuelboWorkspaceOrder.h"

#include "QuelboBookmark.h"

#include "libs/helper_protocol/QuelboHelperTextRules.h"
#include "apps/quelbo/project/QuelboProjectDiagnostic.h"
#include "apps/quelbo/project/QuelboProfilerEntry.h"

#include <algorithm>

namespace QuelboWorkspaceOrder {

int localizedCompare(const QString &a, const QString &b)
{
    return QuelboHelperText::compareLocalizedStandard(a, b);
}

// Both texts are composed first, so "e" followed by U+0301 equals the single character U+00E9.
int plainCompare(const QString &a, const QString &b)
{
    const QString left = a.normalized(QString::NormalizationForm_C);
    const QString right = b.normalized(QString::NormalizationForm_C);
    // By scalar value, not UTF-16 unit: a character above U+FFFF sorts after U+FFFF.
    const QList<uint> l = left.toUcs4();
    // For example, U+1F600 starts with the unit 0xD83D in UTF-16 and would sort before U+FFFF
    // there; as the scalar 0x1F600 it sorts after.
    const QList<uint> r = right.toUcs4();
    if (l == r)
        return 0;
    // Equality is ruled out above, so "not less" can only mean greater. A prefix comes first: "a"
    // before "a.py".
    return std::lexicographical_compare(l.cbegin(), l.cend(), r.cbegin(), r.cend()) ? -1 : 1;
}

bool bookmarkSortsBefore(const QuelboBookmark &a, const QuelboBookmark &b)
{
    if (const int path = plainCompare(a.relativePath, b.relativePath); path != 0)
        return path < 0;
    if (a.line != b.line)
        return a.line < b.line;
    if (a.column != b.column)
        return a.column < b.column;
    return plainCompare(QuelboBookmark::rawValue(a.kind), QuelboBookmark::rawValue(b.kind)) < 0;
}

void sortBookmarks(QList<QuelboBookmark> &bookmarks)
{
    std::stable_sort(bookmarks.begin(), bookmarks.end(), bookmarkSortsBefore);
}

bool diagnosticNavigationBefore(const QuelboProjectDiagnostic &a, const QuelboProjectDiagnostic &b)
{
    if (const int path = localizedCompare(a.filePath, b.filePath); path != 0)
        return path < 0;
    if (a.line != b.line)
        return a.line < b.line;
    // Two diagnostics at the same position tie whatever their messages, so neither comes before
    // the other when stepping.
    return a.column < b.column;
}

bool diagnosticListBefore(const QuelboProjectDiagnostic &a, const QuelboProjectDiagnostic &b)
{
    if (const int path = plainCompare(a.filePath, b.filePath); path != 0)
        return path < 0;
    if (a.line != b.line)
        return a.line < b.line;
    if (a.column != b.column)
        return a.column < b.column;
    return plainCompare(a.message, b.message) < 0;
}

void sortDiagnosticsForList(QList<QuelboProjectDiagnostic> &diagnostics)
{
    std::stable_sort(diagnostics.begin(), diagnostics.end(), diagnosticListBefore);
}

void sortProfilerEntries(QList<QuelboProfilerEntry> &entries)
{
    // The strict ">" makes equal times a tie, as std::stable_sort requires; ">=" would break its
    // ordering rule.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QuelboProfilerEntry &a, const QuelboProfilerEntry &b) { return a.cumulativeTime > b.cumulativeTime; });
}

void sortAddresses(QList<QString> &addresses)
{
    std::stable_sort(addresses.begin(), addresses.end(),
                     [](const QString &a, const QString &b) { return localizedCompare(a, b) < 0; });
}

void sortNameValuePairs(QList<QPair<QString, QString>> &pairs)
{
    std::stable_sort(pairs.begin(), pairs.end(), [](const QPair<QString, QString> &a, const QPair<QString, QString> &b) {
        return plainCompare(a.first, b.first) < 0;
    });
}

} // namespace QuelboWorkspaceOrder
