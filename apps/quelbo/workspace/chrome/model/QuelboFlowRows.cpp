/*
 * Fills rows greedily from left to right, then adds up their heights.
 */
#include "QuelboFlowRows.h"

#include <algorithm>

namespace QuelboFlowRows {

QList<Row> rows(const QList<int> &widths, int available, int spacing)
{
    QList<Row> result;
    for (int index = 0; index < widths.size(); ++index) {
        const int width = widths[index];
        // With widths 50, 40 and 60, room for 100 and spacing 5, the second item fits (95) and the
        // third (160) opens a new row.
        if (!result.isEmpty() && result.last().width + spacing + width <= available) {
            Row &row = result.last();
            row.width += spacing + width;
            ++row.count;
            continue;
        }
        result.append({index, 1, width});
    }
    return result;
}

int height(const QList<Row> &rows, const QList<int> &heights, int spacing)
{
    int total = 0;
    for (const Row &row : rows) {
        int tallest = 0;
        for (int index = row.first; index < row.first + row.count && index < heights.size(); ++index)
            tallest = std::max(tallest, heights[index]);
        total += tallest;
    }
    // Three rows have two gaps; without the test, no rows would give minus one spacing.
    return rows.isEmpty() ? 0 : total + spacing * int(rows.size() - 1);
}

} // namespace QuelboFlowRows
