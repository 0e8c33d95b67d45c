/*
 * Fills the inherited menu once, in the constructor, with items that depend on the display mode
 * and on the actions passed in. An item's title is also its key: trigger looks it up by text in
 * the same action list that itemTitles reads.
 */
#include "QuelboPanelOptionsMenu.h"

#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"

#include <QApplication>
#include <QMenu>

namespace {


} // namespace

QuelboPanelOptionsMenu::QuelboPanelOptionsMenu(const QuelboChromeColors &ink, QuelboPanelDisplayMode displayMode, Actions actions,
                                               QWidget *parent)
    : QuelboPanelManagementMenu(ink, new QMenu, parent)
{
    QMenu *menu = items();
    // An unset function drops the item together with its divider, so the menu does not begin with
    // a line.
    if (actions.collapseAll) {
        menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("chevron.down"), this), QStringLiteral("Collapse All"), this, actions.collapseAll);
        menu->addSeparator();
    }
    // One callback serves both directions; only the title follows the mode.
    menu->addAction(displayMode == QuelboPanelDisplayMode::docked ? QStringLiteral("Open in Window") : QStringLiteral("Dock in Workspace"),
                    this, actions.move);
    menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("minus"), this), QStringLiteral("Minimize"), this, actions.minimize);
    if (actions.canRemove) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("Remove from Toolbar"), this, actions.remove);
    }
    setToolTip(QStringLiteral("Panel options"));
    setAccessibleName(QStringLiteral("Panel options"));
}

void QuelboPanelOptionsMenu::minimizeKeyWindow()
{
    // Null while no window of the application is active; then nothing happens.
    if (QWidget *key = QApplication::activeWindow())
        key->showMinimized();
}

QStringList QuelboPanelOptionsMenu::itemTitles() const
{
    QStringList titles;
    for (QAction *action : items()->actions())
        titles << (action->isSeparator() ? QString() : action->text());
    return titles;
}

bool QuelboPanelOptionsMenu::trigger(const QString &title)
{
    // Dividers are passed over, so an empty title cannot match one. The first item with the title
    // runs.
    for (QAction *action : items()->actions())
        if (!action->isSeparator() && action->text() == title) {
            action->trigger();
            return true;
        }
    return false;
}
