#pragma once

#include <QString>

#include <optional>

// The arithmetic of the project window's resizable regions, kept apart from
// the widgets so the bounds can be checked with plain tables.
namespace QuelboWorkspaceLayoutRules {

struct Bounds {
    double lower;
    double upper;
    double shown; // the length laid out now
    double reset; // what a double click on the splitter restores
    bool operator==(const Bounds &) const = default;
};

// The results dock in a centre area `areaHeight` points high: at most 520,
// leaving the editor 220 points, never below 120.
Bounds dock(double areaHeight, double liveDockHeight);
// The top slot of a left column `columnHeight` points high when a bottom
// slot is shown.
Bounds leftTopSlot(double columnHeight, double liveLeftSlotSplit);

// The splitter of the dock stores a clamped value; that of the left slot
// stores what it is given.
double storedDockHeight(double value, double areaHeight);

inline constexpr double kLeftColumnLower = 180, kLeftColumnUpper = 380, kLeftColumnReset = 216;
inline constexpr double kRightColumnLower = 180, kRightColumnUpper = 420, kRightColumnReset = 206;
inline constexpr double kRailWidth = 56;
inline constexpr double kGap = 7;

} // namespace QuelboWorkspaceLayoutRules
