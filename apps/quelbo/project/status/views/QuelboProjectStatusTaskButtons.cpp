/*
 * Fills a tool button's pop-up menu with an entry for each offered project task and keeps the
 * entries in step with what the host reports. The constructor builds the entries once; setContent
 * and setRefusals then only change them. Both write the enabled flag of each entry, so the later
 * call wins. Choosing an entry passes its task to the callback. Icons are drawn from the palette,
 * so a palette change draws them again.
 */
#include "QuelboProjectStatusTaskButtons.h"

#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"

#include "QuelboProjectStatusIconButton.h"
#include "apps/quelbo/project/status/QuelboProjectStatusStripContent.h"

#include <QEvent>
#include <QMenu>

QuelboProjectStatusTaskButtons::QuelboProjectStatusTaskButtons(std::function<void(QuelboProjectTask)> onRunProjectTask,
                                                               QWidget *parent)
    : QToolButton(parent)
    , menu_(new QMenu(this))
{
    makeMenuFace(this, QStringLiteral("hammer"), menu_);
    for (const QuelboProjectTask task : QuelboProjectStatusTaskMenu::offeredTasks()) {
        QAction *action = menu_->addAction(quelboProjectTaskShortTitle(task));
        action->setEnabled(false);
        // The lambda keeps its own copies of the task and the callback, since the constructor's
        // arguments are gone when an entry is chosen. With an empty callback the choice does
        // nothing.
        connect(action, &QAction::triggered, this, [task, onRunProjectTask] {
            if (onRunProjectTask)
                onRunProjectTask(task);
        });
        entries_.append({task, action});
    }
    paintSymbols();
    // Gives the entries, tooltip and accessible name their no-project state until the host's first
    // call.
    setContent(std::nullopt, {});
}

void QuelboProjectStatusTaskButtons::makeMenuFace(QToolButton *button, const QString &symbol, QMenu *menu)
{
    button->setAutoRaise(true);
    button->setFixedSize(QuelboProjectStatusIconButton::side, QuelboProjectStatusIconButton::side);
    button->setIconSize(QSize(QuelboProjectStatusIconButton::symbolPoints, QuelboProjectStatusIconButton::symbolPoints));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    button->setProperty("symbol", symbol);
    QuelboAppStyle::hideMenuIndicator(button);
    button->setIcon(QuelboProjectStatusIconButton::symbolIcon(symbol, button->palette(), button->devicePixelRatioF()));
}

void QuelboProjectStatusTaskButtons::setContent(const std::optional<QuelboProjectSnapshot> &snapshot,
                                                const QuelboProjectStatusActivity &activity,
                                                const QuelboToolchainFacts &toolchain)
{
    for (const auto &[task, action] : std::as_const(entries_))
        action->setEnabled(QuelboProjectStatusTaskMenu::canRun(snapshot, activity, task, toolchain));
    const QString help = QuelboProjectStatusTaskMenu::menuHelp(snapshot, activity, toolchain);
    setToolTip(help);
    setAccessibleName(QStringLiteral("Project Tasks"));
}

// A task found in the map is disabled and carries its refusal as a tooltip; one missing from it is
// enabled and loses any earlier text. The button's own tooltip stays as setContent left it.
void QuelboProjectStatusTaskButtons::setRefusals(const QMap<QuelboProjectTask, QString> &refusals, const QStringList &reasonLines)
{
    for (const auto &[task, action] : std::as_const(entries_)) {
        const auto found = refusals.constFind(task);
        action->setEnabled(found == refusals.cend());
        action->setToolTip(found == refusals.cend() ? QString() : *found);
    }
    showReasons(menu_, reasonLines);
}

void QuelboProjectStatusTaskButtons::showReasons(QMenu *menu, const QStringList &reasonLines)
{
    static const char *const reasonProperty = "quelboTaskReason";
    // actions() returns the list by value, so actions can be removed and deleted while the loop
    // runs. Only those carrying the property go; the task entries stay.
    for (QAction *old : menu->actions())
        if (old->property(reasonProperty).toBool()) {
            menu->removeAction(old);
            delete old;
        }
    if (reasonLines.isEmpty())
        return;
    QAction *separator = menu->addSeparator();
    // The separator is marked too, or each call would leave another one behind.
    separator->setProperty(reasonProperty, true);
    for (const QString &line : reasonLines) {
        QAction *reason = menu->addAction(line);
        reason->setEnabled(false);
        reason->setProperty(reasonProperty, true);
    }
    menu->setToolTipsVisible(true);
}

QAction *QuelboProjectStatusTaskButtons::entry(QuelboProjectTask task) const
{
    for (const auto &[offered, action] : entries_)
        if (offered == task)
            return action;
    return nullptr;
}

void QuelboProjectStatusTaskButtons::paintSymbols()
{
    setIcon(QuelboProjectStatusIconButton::symbolIcon(QStringLiteral("hammer"), palette(), devicePixelRatioF()));
    // Entries are drawn for the menu's palette, not the button's, as the two can differ.
    for (const auto &[task, action] : std::as_const(entries_))
        action->setIcon(QuelboProjectStatusIconButton::symbolIcon(QuelboProjectStatusTaskMenu::symbol(task), menu_->palette(),
                                                                  devicePixelRatioF()));
}

void QuelboProjectStatusTaskButtons::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paintSymbols();
}
