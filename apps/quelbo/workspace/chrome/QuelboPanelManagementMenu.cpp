/*
 * Draws an icon button that opens a menu supplied by its owner just below itself. The base class
 * gets an empty action, as the click is handled here.
 */
#include "QuelboPanelManagementMenu.h"

#include "QuelboChromePainting.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QMenu>
#include <QPainter>

QuelboPanelManagementMenu::QuelboPanelManagementMenu(const QuelboChromeColors &ink, QMenu *items, QWidget *parent)
    : QuelboChromeButton(ink, {}, parent)
    , items_(items)
{
    setFixedSize(QuelboControlSize::smallButton, QuelboControlSize::smallButton);
    setToolTip(QStringLiteral("Manage panel"));
    setAccessibleName(QStringLiteral("Manage panel"));
    // A menu without a parent is adopted and deleted with the button. Passing its window flags
    // along keeps it a popup; plain setParent would clear them.
    if (items_ && !items_->parent())
        items_->setParent(this, items_->windowFlags());
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Tested at click time, so the menu may be filled later.
        if (items_ && !items_->isEmpty())
            items_->popup(mapToGlobal(QPoint(0, height() + 2)));
    });
}



void QuelboPanelManagementMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, 18, 18);
    if (hovering())
        QuelboChromePainting::fillRounded(painter, square, QuelboRadius::control, ink().colour(QuelboColourRole::hover));
    QuelboChromePainting::drawSymbol(painter, this, square, QuelboIcon("slider.horizontal.3"), ink().colour(QuelboColourRole::faint), 12, true);
}
