#pragma once

// The widths of the two panes of a side-by-side comparison in the width
// offered to it. The panes keep a 7-point gap between them and never drop
// below a minimum; when the offer is too narrow for two such panes the
// table is simply wider than its space.
struct QuelboDiffPaneLayout {
    static constexpr double gap = 7;
    static constexpr double minimumUsableWidth = 360;
    static constexpr double minimumPaneWidth = 220;

    double usableWidth = 0;   // both panes together, without the gap
    double minimumWidth = 0;  // the least either pane gets
    double greatestLeft = 0;  // the most the left pane may take
    double leftWidth = 0;
    double rightWidth = 0;

    // `leftPaneWidth` is what the user dragged the divider to; zero or less
    // means the panes split evenly.
    static QuelboDiffPaneLayout make(double offeredWidth, double leftPaneWidth);
    // The width the divider starts at when a comparison is first shown.
    double evenLeftWidth() const { return usableWidth / 2; }

    bool operator==(const QuelboDiffPaneLayout &) const = default;
};
