/*
 * Fits entries to a width by removing them one at a time in a fixed order until the rest fit, then
 * splits the items into kept and dropped. Nothing is stored between calls, so equal inputs give
 * equal plans.
 */
#include "QuelboStatusBarLayout.h"

#include <algorithm>

QList<QuelboStatusBarLayout::Item> QuelboStatusBarLayout::givingWay()
{
    return {Item::version, Item::lineEndings, Item::encoding, Item::indentation, Item::helper, Item::project, Item::caret};
}

QuelboStatusBarLayout::Plan QuelboStatusBarLayout::plan(const QList<Entry> &entries, int available, int spacing, int statusLeast)
{
    QList<Entry> shown = entries;
    int statusWhole = 0;
    for (const Entry &entry : entries)
        if (entry.item == Item::status)
            statusWhole = entry.width;
    // The status text's claim: its whole text, or `statusLeast` of a longer one.
    const int statusClaim = std::min(statusWhole, statusLeast);
    const auto othersWidth = [&shown, spacing] {
        int width = 0;
        for (const Entry &entry : shown)
            if (entry.item != Item::status)
                width += entry.width;
        // The status entry adds no width here but still counts towards the gaps; the floor keeps
        // an empty list from yielding a negative gap.
        return width + spacing * int(std::max<qsizetype>(0, shown.size() - 1));
    };
    Plan plan;
    for (const Item going : givingWay()) {
        // With 400 available, a 200 wide status text and `statusLeast` 120, items go until the
        // others and their gaps take at most 280.
        if (othersWidth() + statusClaim <= available)
            break;
        const auto at = std::find_if(shown.begin(), shown.end(), [going](const Entry &entry) { return entry.item == going; });
        if (at == shown.end())
            continue;
        shown.erase(at);
    }
    // Walking `entries` instead of the removal order keeps both lists in the bar's order.
    for (const Entry &entry : entries) {
        const bool kept = std::any_of(shown.begin(), shown.end(), [&entry](const Entry &e) { return e.item == entry.item; });
        (kept ? plan.shown : plan.dropped).append(entry.item);
    }
    plan.statusWidth = std::max(0, available - othersWidth());
    plan.statusElided = plan.statusWidth < statusWhole;
    return plan;
}
