#pragma once

// A view of the results dock whose content needs more height than its
// minimum to be read without scrolling (the paused debugger's lists with
// their header and three rows each). The dock grows to that height as far
// as the editor above keeps its own room; below it the view scrolls. A view
// whose need changes calls updateGeometry() so the window lays out again.
class QuelboNeededHeight {
public:
    virtual ~QuelboNeededHeight() = default;
    // The height the view needs now; 0 asks for nothing.
    virtual int neededHeight() const = 0;
};
