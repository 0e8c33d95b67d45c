#include "QuelboProjectStatusTaskButtons.h"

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
        connect(action, &QAction::triggered, this, [task, onRunProjectTask] {
            if (onRunProjectTask)
                onRunProjectTask(task);
        });
        entries_.append({task, action});
    }
    paintSymbols();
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
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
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
