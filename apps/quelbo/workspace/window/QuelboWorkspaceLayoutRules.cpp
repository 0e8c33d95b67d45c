#include "QuelboWorkspaceLayoutRules.h"

#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"

#include <algorithm>

namespace QuelboWorkspaceLayoutRules {

namespace {
// A stored height is a share of the centre area, written as its height in the window's first size.
double scaled(double storedHeight, double areaHeight)
{
    return areaHeight > 0 ? storedHeight * areaHeight / kDockReferenceAreaHeight : storedHeight;
}
} // namespace

Bounds dock(double areaHeight, double liveDockHeight, double neededHeight)
{
    const double upper = std::max(areaHeight - 220, 120.0);
    const double lower = std::min(std::max(neededHeight, 120.0), upper);
    const double shown = std::min(std::max(scaled(liveDockHeight, areaHeight), lower), upper);
    return {lower, upper, shown, std::min(std::max(scaled(kDefaultDockHeight, areaHeight), lower), upper)};
}

Bounds leftTopSlot(double columnHeight, double liveLeftSlotSplit)
{
    // The slot below keeps at least its header and a few rows.
    const double upper = std::max(columnHeight - 7 - 90, 90.0);
    const double share = std::min(std::max(columnHeight * kLeftTopShare, 90.0), upper);
    const double wanted = liveLeftSlotSplit > 0 ? liveLeftSlotSplit : share;
    return {90, upper, std::min(std::max(wanted, 90.0), upper), share};
}

double storedDockHeight(double value, double areaHeight)
{
    const Bounds bounds = dock(areaHeight, 0);
    const double shown = std::min(std::max(value, bounds.lower), bounds.upper);
    return areaHeight > 0 ? shown * kDockReferenceAreaHeight / areaHeight : shown;
}

double workRowWidth(double windowWidth)
{
    // The left rail with its leading padding, and the main column's padding on both sides.
    return std::max(windowWidth - kRailWidth - 2 * kGap, 0.0);
}

std::optional<double> shownLeftColumn(double centreWidth, double liveLeftColumnWidth)
{
    const double width = std::min(liveLeftColumnWidth, centreWidth - kGap - kEditorMinimumWidth);
    // A live width below the lower bound (from an old stored value) is its own floor.
    if (width < std::min(kLeftColumnLower, liveLeftColumnWidth))
        return std::nullopt;
    return width;
}

double leftColumnUpper(double centreWidth, double liveLeftColumnWidth)
{
    return std::clamp(centreWidth - kGap - kEditorMinimumWidth, std::min(kLeftColumnLower, liveLeftColumnWidth), kLeftColumnUpper);
}

Columns columns(double workRowWidth, std::optional<double> liveLeft, std::optional<double> liveRight, bool rightAskedLast)
{
    // The right tool rail with its leading padding never gives way.
    const double room = std::max(workRowWidth - kRailWidth, 0.0);
    const double leftAtLive = liveLeft ? *liveLeft + kGap : 0;
    const double leftAtLeast = liveLeft ? std::min(kLeftColumnLower, *liveLeft) + kGap : 0;
    const double rightLower = liveRight ? std::min(kRightColumnLower, *liveRight) : kRightColumnLower;
    // The most the right column may take while the left keeps its live width.
    const double rightRoom = room - kEditorMinimumWidth - leftAtLive - kGap;
    auto laidOut = [&](std::optional<double> right) {
        const double centre = right ? std::max(room - *right - kGap, 0.0) : room;
        const std::optional<double> left = liveLeft ? shownLeftColumn(centre, *liveLeft) : std::nullopt;
        return Columns{left,
                       right,
                       centre,
                       std::max(centre - (left ? *left + kGap : 0), 0.0),
                       liveLeft ? leftColumnUpper(centre, *liveLeft) : kLeftColumnUpper,
                       std::clamp(rightRoom, rightLower, kRightColumnUpper)};
    };
    if (!liveRight)
        return laidOut(std::nullopt);
    // The right column narrows first, as far as its lower bound.
    const double right = std::clamp(rightRoom, rightLower, *liveRight);
    if (room - right - kGap - leftAtLeast >= kEditorMinimumWidth)
        return laidOut(right);
    // The column the user asked for last is the one shown.
    if (rightAskedLast && liveLeft) {
        if (const Columns alone = columns(workRowWidth, std::nullopt, liveRight); alone.right)
            return alone;
    }
    return laidOut(std::nullopt);
}

} // namespace QuelboWorkspaceLayoutRules
