/*
 * Builds one hidden button per footer item up front, then shows the ones named in the list given
 * to setButtons. order_ fixes both the layout and the order of shownItems, while buttons_ finds
 * the button for an item. A press goes to the callback with its item.
 */
#include "QuelboProjectOverviewFooter.h"

#include "QuelboProjectOverviewButtonFace.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>

QuelboProjectOverviewFooter::QuelboProjectOverviewFooter(std::function<void(Item)> onPressed, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide);
    row->setSpacing(QuelboSpacing::regular);
    order_ = {Item::openProject, Item::refresh, Item::getHelper, Item::revealVirtualEnvironment, Item::createVirtualEnvironment,
              Item::installDependencies, Item::settings};
    for (const Item item : order_) {
        QPushButton *button = QuelboProjectOverviewButtonFace::make(this);
        button->hide();
        buttons_.insert(item, button);
        row->addWidget(button);
        // The stretch follows Refresh, so the items before it stay at the leading edge and the
        // later ones are pushed to the trailing edge.
        if (item == Item::refresh)
            row->addStretch(1);
        connect(button, &QPushButton::clicked, this, [onPressed, item] {
            // An empty std::function throws when called, so a footer made without a callback
            // ignores presses.
            if (onPressed)
                onPressed(item);
        });
    }
}

// Positions come from order_, whatever the order of the list: settings followed by refresh still
// shows Refresh first. If an item appears twice, its first entry is used. An item not in the list
// is hidden and keeps its last face.
void QuelboProjectOverviewFooter::setButtons(const QList<QuelboProjectOverviewContent::FooterButton> &buttons)
{
    for (const Item item : order_) {
        QPushButton *button = buttons_.value(item);
        const auto found = std::find_if(buttons.begin(), buttons.end(), [item](const auto &b) { return b.item == item; });
        if (found != buttons.end())
            QuelboProjectOverviewButtonFace::apply(button, found->button);
        button->setVisible(found != buttons.end());
    }
}

QList<QuelboProjectOverviewFooter::Item> QuelboProjectOverviewFooter::shownItems() const
{
    QList<Item> shown;
    for (const Item item : order_)
        if (!buttons_.value(item)->isHidden())
            shown.append(item);
    return shown;
}

void QuelboProjectOverviewFooter::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        for (QPushButton *button : std::as_const(buttons_))
            QuelboProjectOverviewButtonFace::repaintIcon(button);
}
