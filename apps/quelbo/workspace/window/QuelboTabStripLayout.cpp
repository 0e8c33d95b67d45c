/*
 * Computes the tab strip's scroll offset, viewport and list button from widths alone, and bounds
 * tab widths and titles to the room. The caller passes the present offset in and gets the new one
 * back.
 */
#include "QuelboTabStripLayout.h"

#include <QFontMetrics>

#include <algorithm>

QuelboTabStripLayout::Placement QuelboTabStripLayout::place(const Input &input)
{
    const qsizetype count = input.tabWidths.size();
    // Three tabs of 100 with spacing 4 and margin 6 total 320; without tabs just the margins
    // remain.
    int total = 2 * input.margin + (count > 0 ? int(count - 1) * input.spacing : 0);
    for (int width : input.tabWidths)
        total += width;
    const int room = std::max(input.room, 0);
    if (total <= room)
        return {0, false, room};
    Placement placement;
    placement.showsList = true;
    placement.viewportWidth = std::max(room - input.listButtonWidth, 0);
    const int furthest = std::max(total - placement.viewportWidth, 0);
    int scroll = std::clamp(input.scroll, 0, furthest);
    // A missing or out-of-range selection leaves the clamped offset as it is.
    if (input.selected && *input.selected >= 0 && *input.selected < count) {
        int left = input.margin;
        for (int i = 0; i < *input.selected; ++i)
            left += input.tabWidths[i] + input.spacing;
        const int right = left + input.tabWidths[*input.selected];
        const int start = left - input.margin, end = right + input.margin;
        // In a viewport of 200, the third of those tabs spans 208 to 320 with its margins, so
        // offset 0 becomes 120.
        if (end - start >= placement.viewportWidth || start < scroll)
            scroll = start;
        else if (end > scroll + placement.viewportWidth)
            scroll = end - placement.viewportWidth;
        scroll = std::clamp(scroll, 0, furthest);
    }
    placement.scroll = scroll;
    return placement;
}

int QuelboTabStripLayout::mostTabWidth(const Input &input)
{
    // Room 300, button 30 and margins of 6 give 258; in a very narrow room the minimum wins.
    return std::max(leastTabWidth, input.room - input.listButtonWidth - 2 * input.margin);
}

QString QuelboTabStripLayout::shownTitle(const QString &title, const QFontMetrics &metrics, int room)
{
    room = std::max(0, room);
    return metrics.horizontalAdvance(title) <= room ? title : metrics.elidedText(title, Qt::ElideMiddle, room);
}
