// How the results header fits its row into a narrow dock: summary texts give
// way first, in the surface's order, then buttons move into the menu from
// the first to the last.
#include "apps/quelbo/workspace/dock/QuelboResultsHeader.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Fit = QuelboResultsHeader::RowFit;

// A row like the tests header's: tabs 150 wide, four summary texts that give
// way exit status, passed, count and failures last, "Rerun Failed" and "Run".
QuelboResultsHeader::RowMetrics testsRow()
{
    QuelboResultsHeader::RowMetrics metrics;
    metrics.fixed = 150;
    metrics.spacing = 5;
    metrics.summaries = {50, 60, 55, 40};
    metrics.dropOrder = {3, 1, 0, 2};
    metrics.buttons = {80, 40};
    metrics.more = 24;
    return metrics;
}

} // namespace

void PrintTo(const QuelboResultsHeader::RowFit &fit, std::ostream *out)
{
    *out << "summaries";
    for (bool shown : fit.summaries)
        *out << (shown ? " shown" : " out");
    *out << ", " << fit.buttonsInMenu << " buttons in the menu";
}

TEST(ResultsHeaderFit, TheSummaryGivesWayFirstThenTheButtonsFirstToLast)
{
    struct Case {
        int available;
        Fit fit;
    };
    // The whole row takes 150 + 55 + 65 + 60 + 45 + 85 + 45 = 505.
    const Case cases[] = {
        {900, {{true, true, true, true}, 0}},
        {505, {{true, true, true, true}, 0}},
        {504, {{true, true, true, false}, 0}},
        {460, {{true, true, true, false}, 0}},
        {459, {{true, false, true, false}, 0}},
        {394, {{false, false, true, false}, 0}},
        {340, {{false, false, true, false}, 0}},
        {339, {{false, false, false, false}, 0}},
        {280, {{false, false, false, false}, 0}},
        // "Rerun Failed" goes into the menu; "Run" stays beside the menu button.
        {279, {{false, false, false, false}, 1}},
        {224, {{false, false, false, false}, 1}},
        {223, {{false, false, false, false}, 2}},
        // Too narrow for anything: everything is in the menu.
        {40, {{false, false, false, false}, 2}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboResultsHeader::rowFit(c.available, testsRow()), c.fit) << c.available;
}

TEST(ResultsHeaderFit, TextsTheSurfaceHidesTakeNoRoomAndTheLastGivesWayByDefault)
{
    QuelboResultsHeader::RowMetrics metrics = testsRow();
    metrics.summaries = {50, 0, 55, 0};
    // 150 + 55 + 60 + 85 + 45 = 395.
    EXPECT_EQ(QuelboResultsHeader::rowFit(395, metrics), (Fit{{true, false, true, false}, 0}));
    EXPECT_EQ(QuelboResultsHeader::rowFit(394, metrics), (Fit{{false, false, true, false}, 0}));
    metrics.dropOrder.clear();
    metrics.summaries = {50, 60};
    metrics.buttons = {40};
    // 150 + 55 + 65 + 45 = 315.
    EXPECT_EQ(QuelboResultsHeader::rowFit(314, metrics), (Fit{{true, false}, 0}));
    EXPECT_EQ(QuelboResultsHeader::rowFit(249, metrics), (Fit{{false, false}, 0}));
}
