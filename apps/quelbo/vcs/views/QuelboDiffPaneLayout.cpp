/*
 * Splits the offered width between two panes, holding the divider within limits.
 */
#include "QuelboDiffPaneLayout.h"

#include <algorithm>

QuelboDiffPaneLayout QuelboDiffPaneLayout::make(double offeredWidth, double leftPaneWidth)
{
    QuelboDiffPaneLayout layout;
    layout.usableWidth = std::max(minimumUsableWidth, offeredWidth - gap);
    layout.minimumWidth = std::min(layout.usableWidth / 2, minimumPaneWidth);
    layout.greatestLeft = std::max(layout.minimumWidth, layout.usableWidth - layout.minimumWidth);
    const double requested = leftPaneWidth > 0 ? leftPaneWidth : layout.usableWidth / 2;
    // For an offer of 807 and a divider at 600, 800 is usable, the left pane stops at 580 and the
    // right one gets 220.
    layout.leftWidth = std::min(layout.greatestLeft, std::max(layout.minimumWidth, requested));
    layout.rightWidth = std::max(layout.minimumWidth, layout.usableWidth - layout.leftWidth);
    return layout;
}
