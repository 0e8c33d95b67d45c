/*
 * Walks the window's focus chain once, keeps the first usable stop of each rank inside the area,
 * and returns the one with the best rank.
 */
#include "QuelboKeyboardEntry.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <array>

namespace {

// The order is the preference, and each value is an index into best in entryOf(), whose size must
// match the number of ranks.
enum class Rank { typing, list, other, scrollArea };

Rank rankOf(const QWidget *stop)
{
    if (const auto *field = qobject_cast<const QLineEdit *>(stop))
        return field->isReadOnly() ? Rank::other : Rank::typing;
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(stop))
        return text->isReadOnly() ? Rank::scrollArea : Rank::typing;
    if (const auto *text = qobject_cast<const QTextEdit *>(stop))
        return text->isReadOnly() ? Rank::scrollArea : Rank::typing;
    // Item views are scroll areas too, so this test has to come before the one for scroll areas.
    if (qobject_cast<const QAbstractItemView *>(stop))
        return Rank::list;
    // A terminal and the code editors take typing without being a field.
    if (stop->testAttribute(Qt::WA_InputMethodEnabled))
        return Rank::typing;
    if (qobject_cast<const QAbstractScrollArea *>(stop))
        return Rank::scrollArea;
    return Rank::other;
}

} // namespace

QWidget *QuelboKeyboardEntry::entryOf(QWidget *area)
{
    if (!area)
        return nullptr;
    std::array<QWidget *, 4> best{};
    // The chain is a ring through the whole window, so the walk ends on coming back to area.
    for (QWidget *stop = area->nextInFocusChain(); stop && stop != area; stop = stop->nextInFocusChain()) {
        if (!area->isAncestorOf(stop) || !stop->isVisible() || !stop->isEnabled() || !(stop->focusPolicy() & Qt::TabFocus)
            || stop->focusProxy())
            continue;
        QWidget *&slot = best[size_t(rankOf(stop))];
        if (!slot)
            slot = stop;
    }
    for (QWidget *found : best)
        if (found)
            return found;
    return nullptr;
}
