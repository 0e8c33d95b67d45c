/*
 * Passes small hand-made lists to the comparisons and sorts of QuelboWorkspaceOrder and checks the
 * order that comes back. The values are picked so that letter case, numbers inside text and ties
 * decide the result. The sorts work in place on the list they are given, and tied profiler rows
 * and pairs must stay in the order they came in.
 */
#include "apps/quelbo/workspace/model/QuelboWorkspaceOrder.h"

#include "apps/quelbo/project/QuelboProjectDiagnostic.h"
#include "apps/quelbo/project/QuelboProfilerEntry.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

QuelboProjectDiagnostic diagnostic(const QString &path, int line, int column = 1, const QString &message = "m")
{
    QuelboProjectDiagnostic d;
    d.filePath = path;
    d.line = line;
    d.column = column;
    d.message = message;
    return d;
}

TEST(WorkspaceOrderTest, DiagnosticsStepInTheBrowsersOrderButListInPlainOrder)
{
    const auto upper = diagnostic("/p/B.py", 1);
    const auto lower = diagnostic("/p/a.py", 1);
    // Ignoring case, a comes before B; by character code, B (66) comes before a (97). So the same
    // two files step one way and list the other.
    EXPECT_TRUE(QuelboWorkspaceOrder::diagnosticNavigationBefore(lower, upper));
    EXPECT_TRUE(QuelboWorkspaceOrder::diagnosticListBefore(upper, lower));

    QList<QuelboProjectDiagnostic> list{diagnostic("/p/a.py", 2, 1, "b"), diagnostic("/p/a.py", 2, 1, "a"),
                                        diagnostic("/p/a.py", 1, 9)};
    QuelboWorkspaceOrder::sortDiagnosticsForList(list);
    EXPECT_EQ(list.at(0).line, 1);
    EXPECT_EQ(list.at(1).message, "a");
    // The 2 and 10 in the names compare as numbers, and the path decides before the line, 9
    // against 1.
    EXPECT_TRUE(QuelboWorkspaceOrder::diagnosticNavigationBefore(diagnostic("/p/file2.py", 9), diagnostic("/p/file10.py", 1)));
}

TEST(WorkspaceOrderTest, ProfilerRowsCostliestFirstAndTiesKeepTheirOrder)
{
    QList<QuelboProfilerEntry> rows;
    for (const auto &[name, time] : {std::pair{"a", 1.0}, {"b", 3.0}, {"c", 1.0}, {"d", 2.0}}) {
        QuelboProfilerEntry entry;
        entry.function = name;
        entry.cumulativeTime = time;
        rows.append(entry);
    }
    QuelboWorkspaceOrder::sortProfilerEntries(rows);
    QStringList order;
    for (const auto &row : rows)
        order.append(row.function);
    // a and c tie at 1.0, so a stays ahead as it was appended first.
    EXPECT_EQ(order, (QStringList{"b", "d", "a", "c"}));
}

TEST(WorkspaceOrderTest, AddressesAndPairs)
{
    QList<QString> addresses{"https://b.example/simple", "https://A.example/simple", "https://a.example/2",
                             "https://a.example/10"};
    QuelboWorkspaceOrder::sortAddresses(addresses);
    // Case does not separate the hosts, so A.example falls among the a.example addresses, and 2
    // precedes 10.
    EXPECT_EQ(addresses, (QList<QString>{"https://a.example/2", "https://a.example/10", "https://A.example/simple",
                                         "https://b.example/simple"}));

    QList<QPair<QString, QString>> pairs{{"b", "1"}, {"A", "2"}, {"a", "3"}, {"b", "0"}};
    QuelboWorkspaceOrder::sortNameValuePairs(pairs);
    // Only names are compared: "b" keeps its value "1" ahead of "0", as given.
    EXPECT_EQ(pairs, (QList<QPair<QString, QString>>{{"A", "2"}, {"a", "3"}, {"b", "1"}, {"b", "0"}}));
}

} // namespace
