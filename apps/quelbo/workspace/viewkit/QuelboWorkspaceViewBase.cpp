#include "QuelboWorkspaceViewBase.h"

#include "apps/quelbo/foundation/QuelboTheme.h"
#include "apps/quelbo/workspace/chrome/QuelboWorkspacePanelVisibilityStore.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"

#include <QEvent>
#include <QLayout>
#include <QTimer>

QuelboWorkspaceViewBase::QuelboWorkspaceViewBase(QuelboWorkspaceSession &session, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
{
    session_ = &session;
    model_ = &session.model();
    fromSession_ = true;
}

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

QuelboWorkspaceSession &QuelboWorkspaceViewBase::session() const { return *session_; }
QuelboWorkspaceModel &QuelboWorkspaceViewBase::model() const { return *model_; }
QuelboRunController &QuelboWorkspaceViewBase::execution() const { return session_->execution(); }
QuelboTerminalSessions &QuelboWorkspaceViewBase::terminalSessions() const { return session_->terminalSessions(); }
QuelboConsoleController &QuelboWorkspaceViewBase::console() const { return session_->console(); }
QuelboDebugController &QuelboWorkspaceViewBase::debugging() const { return session_->debugging(); }
QuelboToolRunController &QuelboWorkspaceViewBase::tools() const { return session_->tools(); }
QuelboServicesController &QuelboWorkspaceViewBase::services() const { return session_->services(); }

void QuelboWorkspaceViewBase::scheduleRefresh()
{
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (pending_)
            refreshNow();
    });
}

void QuelboWorkspaceViewBase::refreshNow()
{
    pending_ = false;
    if ((fromSession_ && !model_) || (owned_ && !owner_))
        return;
    ++refreshCount_;
    refresh();
}

void QuelboWorkspaceViewBase::refreshesWhile(const QObject &owner)
{
    owner_ = &owner;
    owned_ = true;
}

void QuelboWorkspaceViewBase::clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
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
