#include "QuelboRightColumn.h"

#include "QuelboHelperRequiredState.h"
#include "apps/quelbo/foundation/QuelboStyle.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceRecoveryModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"
#include "QuelboWorkspaceCard.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboPanelHeader.h"
#include "apps/quelbo/workspace/chrome/QuelboPanelManagementMenu.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"

#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

QString QuelboRightColumn::title(QuelboRightColumnSurface surface)
{
    switch (surface) {
    case QuelboRightColumnSurface::assistant:
        return QStringLiteral("AI Assistant");
    case QuelboRightColumnSurface::services:
        return QStringLiteral("Services");
    case QuelboRightColumnSurface::ollama:
        break;
    }
    return QStringLiteral("Ollama");
}

QuelboRightColumn::QuelboRightColumn(QuelboWorkspaceSession &session, QWidget *parent)
    : QuelboWorkspaceViewBase(session, parent)
{
    QuelboWorkspaceModel &model = session.model();
    refreshOn(model.layoutModel(), &QuelboLayoutModel::changed);
    refreshOn(model.helperStatus(), &QuelboHelperStatusModel::changed);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(QuelboSpacing::hairline, QuelboSpacing::hairline, QuelboSpacing::hairline, QuelboSpacing::hairline);
    column_->setSpacing(0);
    refreshNow();
}

void QuelboRightColumn::minimize() { model().layoutModel().toggleRightColumn(model().layout().rightColumnSurface); }

void QuelboRightColumn::refresh()
{
    const QuelboRightColumnSurface surface = model().layout().rightColumnSurface;
    const bool helper = model().helper().helperAvailable;
    const Shown shown{surface, surface == QuelboRightColumnSurface::services && helper};
    if (shown_ == shown && builtInk_ == ink())
        return;
    shown_ = shown;
    builtInk_ = ink();
    for (QWidget *old : {static_cast<QWidget *>(header_), surface_})
        if (old) {
            old->hide();
            old->deleteLater();
        }
    header_ = new QuelboPanelHeader(title(surface), ink(), true, this);
    auto *menu = new QMenu;
    menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("minus"), this),
                    QStringLiteral("Minimize"), this, [this] { minimize(); });
    header_->addAction(new QuelboPanelManagementMenu(ink(), menu, header_));
    column_->addWidget(header_);

    auto &factories = QuelboWorkspaceSurfaceFactories::shared();
    surface_ = nullptr;
    switch (surface) {
    case QuelboRightColumnSurface::assistant:
        surface_ = QuelboWorkspaceSurfaceFactories::make(factories.assistant, session(), ink(), this);
        break;
    case QuelboRightColumnSurface::services:
        if (!helper) {
            surface_ = new QuelboHelperRequiredState({session().model().helperStatus(), std::make_unique<QuelboWorkspaceRecoveryModel>(session())},
                                                     QStringLiteral("Services"), this);
            break;
        }
        [[fallthrough]];
    case QuelboRightColumnSurface::ollama: {
        const QuelboResultsSurface results =
            surface == QuelboRightColumnSurface::services ? QuelboResultsSurface::services : QuelboResultsSurface::ollama;
        if (const auto &factory = factories.resultsSurfaces.value(results))
            surface_ = factory(session(), ink(), QuelboToolSurfaceLayout::vertical, this);
        break;
    }
    }
    if (!surface_) // an empty place until the surface is there
        surface_ = new QWidget(this);
    column_->addWidget(surface_, 1);
}

void QuelboRightColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QuelboWorkspaceCard::paintCard(painter, rect(), ink());
}
