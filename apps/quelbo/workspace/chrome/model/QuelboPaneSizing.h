#pragma once

// How much room a pane of a project window keeps, whatever the window's
// size: a list never shrinks below its header and a few whole rows (the
// pane around it scrolls instead), and the results dock and the side
// columns grow with the window rather than keeping one height.
namespace QuelboPaneSizing {

// The rows a list keeps in sight at the least.
inline constexpr int leastRows = 3;

// The least height of a list of rows `rowHeight` high, with `chrome`
// pixels of its own around them (frame, margins, a header inside it).
int listMinimumHeight(int rowHeight, int chrome = 0, int rows = leastRows);

// The results dock's height in a window whose editor column is `available`
// high: the height the user chose (`chosen`) as a share of the
// `chosenIn` column it was chosen in, so that it grows and shrinks with the
// window, kept between `least` and what leaves the editor `editorLeast`.
// No chosen column (0) keeps `chosen` as it is, within the same bounds.
int dockHeight(int chosen, int chosenIn, int available, int least, int editorLeast);

} // namespace QuelboPaneSizing
