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

// The height of the centre area in the window's first size (1060 by 760):
// the dock's stored height is its height there, and it takes the same share
// of a taller or shorter area, so a maximised window gives its results room.
inline constexpr double kDockReferenceAreaHeight = 660;
// The results dock in a centre area `areaHeight` points high: its stored
// share of the area, leaving the editor 220 points, never below 120 nor
// below what its surface needs (`neededHeight`) while the editor keeps its
// 220: the user's stored share stays as it was.
Bounds dock(double areaHeight, double liveDockHeight, double neededHeight = 0);
// The top slot's share of a split left column until the user drags the
// line between the slots: the project tree, search, commit and Learn panels
// need the room more than the structure and bookmarks below them.
inline constexpr double kLeftTopShare = 0.62;
// The top slot of a left column `columnHeight` points high when a bottom
// slot is shown; a split of 0 (never dragged) takes the share, and a double
// click on the line goes back to it.
Bounds leftTopSlot(double columnHeight, double liveLeftSlotSplit);

// The splitter of the dock stores a clamped value as its share of the area
// (the height it would have in the reference area); that of the left slot
// stores what it is given.
double storedDockHeight(double value, double areaHeight);

inline constexpr double kLeftColumnLower = 180, kLeftColumnUpper = 380, kLeftColumnReset = 216;
inline constexpr double kRightColumnLower = 180, kRightColumnUpper = 420, kRightColumnReset = 206;
inline constexpr double kRailWidth = 56;
inline constexpr double kGap = 7;
// The narrowest the editor is squeezed to while a side column is shown.
inline constexpr double kEditorMinimumWidth = 280;

// The work row (the centre area, the right column with its splitter and the
// right tool rail) in a project window `windowWidth` wide: what the left tool
// rail and the main column's padding leave.
double workRowWidth(double windowWidth);

// The left column in a centre area `centreWidth` wide, shown at its live
// width unless the editor would be narrower than its minimum: then it
// narrows, down to its lower bound, and below that it gives way entirely
// (none). The live width itself is kept for when the window widens.
std::optional<double> shownLeftColumn(double centreWidth, double liveLeftColumnWidth);
// The widest the left column's splitter may drag it in that centre area.
double leftColumnUpper(double centreWidth, double liveLeftColumnWidth);

// How the side columns share a narrow work row. The right column gives way
// first: it narrows to its lower bound, then the left column narrows to
// its own; when even that leaves the editor too little, the right column
// is left out and the left one is shown as wide as the editor allows.
struct Columns {
    std::optional<double> left;  // none: hidden, or given way
    std::optional<double> right; // the same
    double centre;               // the centre area: the left column, its splitter and the editor
    double editor;               // the editor card and the dock below it
    // How wide the splitters may drag each column now: no wider than keeps
    // the editor at its minimum, within the column's own range.
    double leftUpper;
    double rightUpper;
    bool operator==(const Columns &) const = default;
};
// `liveLeft` and `liveRight` are the live widths of the columns shown, none
// for a hidden one. When both do not fit, the right column gives way, unless
// it was asked for after the left (`rightAskedLast`): then the left does.
Columns columns(double workRowWidth, std::optional<double> liveLeft, std::optional<double> liveRight,
                bool rightAskedLast = false);

} // namespace QuelboWorkspaceLayoutRules
