#pragma once

#include <QList>

// Where a row of controls breaks when the room is too narrow for it: the
// controls keep their own widths (a button is never narrower than its text)
// and move onto the next row instead, in order.
namespace QuelboFlowRows {

struct Row {
    int first = 0; // index of the row's first item
    int count = 0;
    int width = 0; // the items' widths and the spacing between them
};

// Rows for items of `widths` in `available` pixels with `spacing` between
// neighbours. An item wider than the room has a row of its own; no item
// gives no row.
QList<Row> rows(const QList<int> &widths, int available, int spacing);

// The height of `rows` whose items have `heights`, one per item, with
// `spacing` between rows.
int height(const QList<Row> &rows, const QList<int> &heights, int spacing);

} // namespace QuelboFlowRows
