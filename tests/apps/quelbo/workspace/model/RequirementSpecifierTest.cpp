/*
 * Runs one table of specifiers through the splitter, varying the number of cuts and whether empty
 * pieces are dropped.
 */
#include "apps/quelbo/workspace/model/QuelboRequirementSpecifier.h"

#include <gtest/gtest.h>

TEST(RequirementSpecifier, SplitsAtEachSeparatorAsAskedTo)
{
    struct Case {
        QString text;
        qsizetype maxSplits;
        bool omitting;
        QStringList pieces;
    };
    const qsizetype all = std::numeric_limits<qsizetype>::max();
    // Dropped empty pieces do not use up a cut. In "numpy ~= 1.26, <2" the first cut ends "numpy",
    // the separators after it add nothing, and the second cut ends "1.26,", so "<2" stays whole.
    const QList<Case> cases = {
        // One cut: the name, then the rest after ">" (which starts with "=").
        {"requests>=2.0", 1, true, {"requests", "=2.0"}},
        {"requests>=2.0", all, true, {"requests", "2.0"}},
        {"requests>=2.0", all, false, {"requests", "", "2.0"}},
        {"requests[socks]>=2; python_version>'3'", all, true, {"requests", "socks]", "2", "python_version", "'3'"}},
        {"rich", all, true, {"rich"}},
        {"numpy ~= 1.26, <2", 2, true, {"numpy", "1.26,", "<2"}},
        {"numpy!=1.0", 0, true, {"numpy!=1.0"}},
        {"==", all, true, {}},
        {"==", 1, false, {"", "="}},
        {"", all, true, {}},
        {"", all, false, {""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitRequirementSpecifier(c.text, c.maxSplits, c.omitting), c.pieces) << c.text.toStdString();
}
