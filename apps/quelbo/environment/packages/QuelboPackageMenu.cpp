/*
 * Turns a list of menu entries into a QMenu whose actions report back through one callback.
 */
#include "QuelboPackageMenu.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QMenu>

using MenuItem = QuelboPackagesSurfaceContent::MenuItem;

// The menu belongs to `parent`; with a null parent the caller must delete it. `trigger` must hold
// a function, as it is called without a check.
QMenu *QuelboPackageMenu::make(const QList<MenuItem> &items, const QuelboChromeColors &ink, QWidget *parent,
                               std::function<void(const MenuItem &)> trigger)
{
    auto *menu = new QMenu(parent);
    const QColor iconColour = ink.colour(QuelboColourRole::text);
    const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
    for (const MenuItem &item : items) {
        if (item.kind == MenuItem::Kind::separator) {
            menu->addSeparator();
            continue;
        }
        if (item.kind == MenuItem::Kind::section) {
            menu->addSection(item.title);
            continue;
        }
        QAction *action = menu->addAction(item.title);
        if (!item.symbol.isEmpty())
            action->setIcon(QIcon(QuelboIcons::pixmap(item.symbol, iconColour, 14, ratio)));
        action->setEnabled(item.enabled);
        // Callback and entry are captured by value, so the menu can outlive `items`.
        QObject::connect(action, &QAction::triggered, menu, [trigger, item] { trigger(item); });
    }
    return menu;
}
