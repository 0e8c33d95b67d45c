/*
 * Builds a fixed row of controls once, then changes only their visibility, enabled state, tooltips
 * and menu entries. setContent turns the snapshot and activity into a description of what applies,
 * and passes the same two values on to the task buttons. The host's callbacks are copied at
 * construction, and the section's own buttons and menu entries reach them through handlers that do
 * nothing when a callback is unset. Icons for the settings and menu buttons are drawn by
 * paintSymbols, at construction and after a palette change.
 */
#include "QuelboProjectStatusActionSection.h"

#include "QuelboProjectStatusIconButton.h"
#include "apps/quelbo/project/status/QuelboProjectStatusStripContent.h"
#include "QuelboProjectStatusTaskButtons.h"

#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

// A handler that calls the host's callback when there is one.
std::function<void()> call(const std::function<void()> &callback)
{
    // Captured by value, so the handler keeps its own copy and may outlive the function object
    // passed in, such as the loop variable in setContent.
    return [callback] {
        if (callback)
            callback();
    };
}

} // namespace

QuelboProjectStatusActionSection::QuelboProjectStatusActionSection(const QuelboProjectStatusCallbacks &callbacks,
                                                                   QWidget *parent)
    : QWidget(parent)
    , callbacks_(callbacks)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(QuelboSpacing::medium);

    // Each control is a child of this widget, which deletes it, and the order of the addWidget
    // calls is the order on screen from left to right.
    busy_ = new QuelboSpinner(busySide, this);
    busy_->setFixedSize(busySide, busySide);
    row->addWidget(busy_);
    stopRun_ = new QuelboProjectStatusIconButton(QStringLiteral("xmark.circle"), QStringLiteral("Stop run configuration"),
                                                 call(callbacks_.stopRunConfiguration), this);
    row->addWidget(stopRun_);
    stopTask_ = new QuelboProjectStatusIconButton(QStringLiteral("xmark.circle"), QStringLiteral("Stop running project task"),
                                                  call(callbacks_.stopProjectTask), this);
    row->addWidget(stopTask_);
    tasks_ = new QuelboProjectStatusTaskButtons(callbacks_.runProjectTask, this);
    row->addWidget(tasks_);
    overview_ = new QuelboProjectStatusIconButton(QStringLiteral("info.circle"), QStringLiteral("Project Overview"),
                                                  call(callbacks_.openOverview), this);
    row->addWidget(overview_);
    refresh_ = new QuelboProjectStatusIconButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh Project Status"),
                                                 call(callbacks_.refreshStatus), this);
    row->addWidget(refresh_);

    // The one bordered button of the section.
    settings_ = new QPushButton(this);
    settings_->setToolTip(QStringLiteral("Project Settings"));
    settings_->setAccessibleName(QStringLiteral("Project Settings"));
    // Inside a dialog an auto-default button could be pressed by Enter; this one answers only to
    // its own activation.
    settings_->setAutoDefault(false);
    // Reached with Tab only, so a click does not take the keyboard focus from where the user was
    // typing.
    settings_->setFocusPolicy(Qt::TabFocus);
    settings_->setIconSize(QSize(QuelboProjectStatusIconButton::symbolPoints, QuelboProjectStatusIconButton::symbolPoints));
    settings_->setFixedHeight(QuelboControlSize::field);
    QuelboAppStyle::setPadding(settings_, QuelboSpacing::small, QuelboSpacing::hairline);
    connect(settings_, &QPushButton::clicked, this, call(callbacks_.openSettings));
    row->addWidget(settings_);

    more_ = new QToolButton(this);
    // The menu is a child of its button and is deleted with it.
    moreMenu_ = new QMenu(more_);
    QuelboProjectStatusTaskButtons::makeMenuFace(more_, QStringLiteral("ellipsis"), moreMenu_);
    more_->setToolTip(QStringLiteral("More Project Actions"));
    more_->setAccessibleName(QStringLiteral("More Project Actions"));
    row->addWidget(more_);

    // Both buttons must exist before their icons are set. The empty content that follows puts
    // every control in a defined state before the host gives its first snapshot.
    paintSymbols();
    setContent(std::nullopt, {});
}

void QuelboProjectStatusActionSection::setContent(const std::optional<QuelboProjectSnapshot> &snapshot,
                                                  const QuelboProjectStatusActivity &activity,
                                                  const QuelboToolchainFacts &toolchain)
{
    using Kind = QuelboProjectOverviewAction::Kind;
    const auto content = QuelboProjectStatusActionContent::make(snapshot, activity);
    busy_->setVisible(content.showsBusyIndicator);
    // A hidden control takes no room in the row, so the section grows and shrinks as the stop
    // buttons come and go.
    stopRun_->setVisible(content.showsStopRun);
    stopRun_->setEnabled(content.stopRunEnabled);
    stopRun_->setToolTip(content.stopRunHelp);
    stopTask_->setVisible(content.showsStopTask);
    stopTask_->setEnabled(content.stopTaskEnabled);
    stopTask_->setToolTip(content.stopTaskHelp);
    tasks_->setContent(snapshot, activity, toolchain);

    // The menu is filled afresh: which entries it lists changes with the snapshot.
    moreMenu_->clear();
    // Clearing deleted the actions the menu owned, and their connections went with them, so
    // repeated updates do not pile up handlers.
    for (const QuelboProjectStatusMenuEntry &entry : content.moreActions) {
        QAction *action = moreMenu_->addAction(
            QuelboProjectStatusIconButton::symbolIcon(entry.symbol, moreMenu_->palette(), devicePixelRatioF()), entry.title);
        action->setEnabled(entry.enabled);
        // Keeps the kind with the action, so an entry can be told apart without comparing its
        // title.
        action->setData(int(entry.kind));
        // Starts empty and stays so for a kind that matches no case; the handler made from it then
        // does nothing when triggered.
        std::function<void()> callback;
        switch (entry.kind) {
        case Kind::openProject:
            callback = callbacks_.openProject;
            break;
        case Kind::revealVirtualEnvironment:
            callback = callbacks_.revealVirtualEnvironment;
            break;
        case Kind::installDependencies:
            callback = callbacks_.installProjectDependencies;
            break;
        case Kind::getHelper:
            callback = callbacks_.openHelperDownload;
            break;
        case Kind::createVirtualEnvironment:
            callback = callbacks_.createVirtualEnvironment;
            break;
        }
        // call copies the callback, which is needed because the local variable ends with this pass
        // of the loop while the action lives until the next update.
        connect(action, &QAction::triggered, this, call(callback));
    }
    // A menu that would open empty is no control at all.
    more_->setEnabled(!content.moreActions.isEmpty());
    // The tooltip still shows on a disabled button, so it can say why the menu does not open.
    more_->setToolTip(content.moreActions.isEmpty() ? QStringLiteral("More Project Actions: none apply to this project now")
                                                    : QStringLiteral("More Project Actions"));
}

void QuelboProjectStatusActionSection::paintSymbols()
{
    // The icon is rendered from the current palette at the screen's pixel ratio. Its colours are
    // fixed in the pixmap, so a new palette has no effect until it is drawn again.
    settings_->setIcon(QuelboProjectStatusIconButton::symbolIcon(QStringLiteral("gearshape"), palette(), devicePixelRatioF()));
    more_->setIcon(QuelboProjectStatusIconButton::symbolIcon(QStringLiteral("ellipsis"), palette(), devicePixelRatioF()));
}

void QuelboProjectStatusActionSection::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Setting icons does not alter the palette, so the redraw does not lead back here.
    if (event->type() == QEvent::PaletteChange)
        paintSymbols();
}
