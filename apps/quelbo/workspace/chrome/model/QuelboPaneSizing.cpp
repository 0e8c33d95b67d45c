/*
 * Calculates pane heights in pixels.
 */
#include "QuelboPaneSizing.h"

#include <algorithm>
#include <cmath>

namespace QuelboPaneSizing {

int listMinimumHeight(int rowHeight, int chrome, int rows) { return std::max(0, rowHeight) * std::max(0, rows) + std::max(0, chrome); }

int dockHeight(int chosen, int chosenIn, int available, int least, int editorLeast)
{
    int height = chosen;
    // A height of 200 chosen in 800 becomes 250 in 1000.
    if (chosenIn > 0 && available > 0)
        height = int(std::lround(double(chosen) * available / chosenIn));
    // When room is short, `least` wins over the editor's share, which also keeps the clamp's
    // bounds in order.
    const int most = std::max(least, available - editorLeast);
    return std::clamp(height, least, most);
}

} // namespace QuelboPaneSizing
