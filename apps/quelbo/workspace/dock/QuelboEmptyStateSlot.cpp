/*
 * Compares each requested empty state with the one on display, then either recolours the existing
 * widget or swaps in a new one.
 */
#include "QuelboEmptyStateSlot.h"

#include <QVBoxLayout>

QuelboEmptyStateSlot::QuelboEmptyStateSlot(QWidget *parent)
    : QWidget(parent)
    , layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
}

void QuelboEmptyStateSlot::setContent(const QuelboChromeColors &ink, const QString &message,
                                      const QList<QuelboActionEmptyState::Action> &actions, const std::optional<QString> &footnote)
{
    Shown shown{message, {}, {}, footnote};
    for (const QuelboActionEmptyState::Action &action : actions) {
        shown.titles.append(action.title);
        shown.shortcuts.append(action.shortcut);
    }
    // Before the first call there is no widget, so this can't match and one is built.
    if (empty_ && shown_ == shown) {
        empty_->setColors(ink);
        return;
    }
    shown_ = shown;
    auto *replacement = new QuelboActionEmptyState(ink, message, actions, footnote, this);
    if (empty_) {
        // replaceWidget hands back the old layout item, which the caller must delete; the widget
        // itself survives that. It is hidden at once and deleted later, so a call made from one of
        // its own actions can still return into it.
        delete layout_->replaceWidget(empty_, replacement);
        empty_->hide();
        empty_->deleteLater();
    } else {
        layout_->addWidget(replacement);
    }
    empty_ = replacement;
}

void QuelboEmptyStateSlot::setColors(const QuelboChromeColors &ink)
{
    if (empty_)
        empty_->setColors(ink);
}
