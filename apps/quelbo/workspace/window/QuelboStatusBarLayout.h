#pragma once

#include <QList>

// Which of the status bar's items a width has room for. The items keep
// their order along the bar; when the bar is too narrow for all of them
// whole, the least needed give way one after another (the version first,
// then the document's line endings, encoding and indentation, the Helper,
// the project's name, the caret), so what stays reads whole. The status
// text never gives way: it keeps its whole text up to `statusLeast` before
// anything it needs is taken from the others, and elides only once nothing
// is left to give way. The environment and the way back to the results
// dock are actions the user needs at every width and stay with it.
class QuelboStatusBarLayout {
public:
    enum class Item { status, results, version, helper, caret, lineEndings, encoding, indentation, project, environment };
    // An item the bar wants to show and the width its whole text takes.
    struct Entry {
        Item item;
        int width = 0;
    };
    struct Plan {
        // In the bar's order.
        QList<Item> shown;
        QList<Item> dropped;
        // What is left for the status text, and whether it is less than its whole.
        int statusWidth = 0;
        bool statusElided = false;
        bool operator==(const Plan &) const = default;
    };

    // `entries` in the bar's order; `spacing` stands between shown items.
    static Plan plan(const QList<Entry> &entries, int available, int spacing, int statusLeast);
    // The order in which items give way, the first to go first.
    static QList<Item> givingWay();
};
