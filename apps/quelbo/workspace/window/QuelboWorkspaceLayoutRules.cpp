#include "QuelboWorkspaceLayoutRules.h"

#include <algorithm>

namespace QuelboWorkspaceLayoutRules {

Bounds dock(double areaHeight, double liveDockHeight)
{
    const double upper = std::min(std::max(areaHeight - 220, 120.0), 520.0);
    const double shown = std::min(std::max(liveDockHeight, 120.0), upper);
    return {120, upper, shown, std::min(upper, 190.0)};
}

Bounds leftTopSlot(double columnHeight, double liveLeftSlotSplit)
{
    const double upper = std::min(std::max(columnHeight - 7 - 90, 90.0), 520.0);
    const double shown = std::min(std::max(liveLeftSlotSplit, 90.0), upper);
    return {90, upper, shown, std::min(upper, 240.0)};
}

double storedDockHeight(double value, double areaHeight)
{
    const Bounds bounds = dock(areaHeight, value);
    return std::min(std::max(value, bounds.lower), bounds.upper);
}

} // namespace QuelboWorkspaceLayoutRules
