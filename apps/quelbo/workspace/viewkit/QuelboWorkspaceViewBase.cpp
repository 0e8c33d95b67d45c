/*
 * Turns model, panel visibility and theme signals into a zero-delay timer that ends in the
 * subclass's refresh(). Scheduled and direct requests both pass through refreshNow(), which clears
 * the pending flag before drawing, so a change arriving during refresh() schedules another turn.
 */
#include "QuelboWorkspaceViewBase.h"

#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelVisibilityStore.h"

#include <QEvent>
#include <QTimer>

QuelboWorkspaceViewBase::QuelboWorkspaceViewBase(QWidget *parent)
    : QWidget(parent)
    , ink_(QuelboChromeColors::current(this))
{
    connect(&QuelboWorkspacePanelVisibilityStore::shared(), &QuelboWorkspacePanelVisibilityStore::changed, this,
            &QuelboWorkspaceViewBase::scheduleRefresh);
    connect(&QuelboThemeManager::shared(), &QuelboThemeManager::changed, this, [this] {
        ink_ = QuelboChromeColors::current(this);
        scheduleRefresh();
    });
}

void QuelboWorkspaceViewBase::scheduleRefresh()
{
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        // A direct refreshNow() before the timer fired has cleared the flag, so nothing is drawn
        // twice.
        if (pending_)
            refreshNow();
    });
}

void QuelboWorkspaceViewBase::refreshNow()
{
    pending_ = false;
    // owned_ tells a view that never named an owner, which still refreshes, from one whose owner
    // is gone.
    if (owned_ && !owner_)
        return;
    ++refreshCount_;
    refresh();
}

void QuelboWorkspaceViewBase::refreshesWhile(const QObject &owner)
{
    owner_ = &owner;
    owned_ = true;
}

void QuelboWorkspaceViewBase::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange) {
        const QuelboChromeColors ink = QuelboChromeColors::current(this);
        if (!(ink == ink_)) {
            ink_ = ink;
            scheduleRefresh();
        }
    }
    QWidget::changeEvent(event);
}
