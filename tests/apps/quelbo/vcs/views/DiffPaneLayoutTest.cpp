#include "apps/quelbo/vcs/views/QuelboDiffPaneLayout.h"

#include <gtest/gtest.h>

TEST(DiffPaneLayoutTest, PanesShareTheOfferedWidthWithinTheirLimits)
{
    const struct {
        double offered;
        double dragged;
        double usable, minimum, greatest, left, right;
    } cases[] = {
        // Even split when the divider was never moved.
        {1007, 0, 1000, 220, 780, 500, 500},
        {1007, -5, 1000, 220, 780, 500, 500},
        // A dragged width is kept inside the limits at layout.
        {1007, 640, 1000, 220, 780, 640, 360},
        {1007, 900, 1000, 220, 780, 780, 220},
        {1007, 100, 1000, 220, 780, 220, 780},
        // Too narrow for two 220-point panes: the panes shrink to half of
        // the 360-point minimum and the divider has nowhere to go.
        {300, 0, 360, 180, 180, 180, 180},
        {300, 250, 360, 180, 180, 180, 180},
        {407, 0, 400, 200, 200, 200, 200},
        {407, 300, 400, 200, 200, 200, 200},
        // Narrower than the divider's gap itself.
        {0, 0, 360, 180, 180, 180, 180},
    };
    for (const auto &c : cases) {
        const QuelboDiffPaneLayout layout = QuelboDiffPaneLayout::make(c.offered, c.dragged);
        SCOPED_TRACE(testing::Message() << "offered " << c.offered << ", dragged " << c.dragged);
        EXPECT_DOUBLE_EQ(layout.usableWidth, c.usable);
        EXPECT_DOUBLE_EQ(layout.minimumWidth, c.minimum);
        EXPECT_DOUBLE_EQ(layout.greatestLeft, c.greatest);
        EXPECT_DOUBLE_EQ(layout.leftWidth, c.left);
        EXPECT_DOUBLE_EQ(layout.rightWidth, c.right);
    }
}
