/*
 * Builds the content of the right column from the layout's chosen surface and the Helper's
 * availability. A change signal from either model, or new ink, leads to refresh(), which compares
 * what should show with what was last built and replaces header and surface together when they
 * differ. The surfaces themselves come from the shared factory object; this class places them
 * under a header and paints the card behind. Minimizing goes back through the layout model.
 */
#include "QuelboRightColumn.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"
#include "QuelboWorkspaceCard.h"
#include "QuelboWorkspaceWindowSurfaces.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboPanelHeader.h"
#include "apps/quelbo/workspace/chrome/QuelboPanelManagementMenu.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"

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

QuelboRightColumn::QuelboRightColumn(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , layout_(models.layout)
    , helper_(models.helper)
    , surfaces_(models.surfaces)
{
    refreshesWhile(layout_);
    refreshOn(layout_, &QuelboLayoutModel::changed);
    refreshOn(helper_, &QuelboHelperStatusModel::changed);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(QuelboSpacing::hairline, QuelboSpacing::hairline, QuelboSpacing::hairline, QuelboSpacing::hairline);
    column_->setSpacing(0);
    // Runs last because refresh() adds widgets to column_, which has to exist by then.
    refreshNow();
}

void QuelboRightColumn::minimize() { layout_.toggleRightColumn(layout_.state().rightColumnSurface); }

void QuelboRightColumn::refresh()
{
    const QuelboRightColumnSurface surface = layout_.state().rightColumnSurface;
    const bool helper = helper_.state().helperAvailable;
    // Helper availability counts for the services surface alone. With the assistant showing, the
    // Helper going from off to on gives {assistant, false} both times, so the chat widget is kept
    // instead of being rebuilt.
    const Shown shown{surface, surface == QuelboRightColumnSurface::services && helper};
    if (shown_ == shown && builtInk_ == ink())
        return;
    shown_ = shown;
    builtInk_ = ink();
    for (QWidget *old : {static_cast<QWidget *>(header_), surface_})
        if (old) {
            // deleteLater() takes effect only once control is back in the event loop, so the old
            // widgets are hidden first; otherwise they would stay visible beside the new ones.
            old->hide();
            old->deleteLater();
        }
    header_ = new QuelboPanelHeader(title(surface), ink(), true, this);
    auto *menu = new QMenu;
    menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("minus"), this),
                    QStringLiteral("Minimize"), this, [this] { minimize(); });
    header_->addAction(new QuelboPanelManagementMenu(ink(), menu, header_));
    column_->addWidget(header_);

    // Cleared because the old widget is already due for deletion, and the null test after the
    // switch must see only what a factory returned.
    surface_ = nullptr;
    switch (surface) {
    case QuelboRightColumnSurface::assistant:
        surface_ = surfaces_.assistant(ink(), this);
        break;
    case QuelboRightColumnSurface::services:
        if (!helper) {
            surface_ = surfaces_.helperRequiredState(QStringLiteral("Services"), this);
            break;
        }
        // With the Helper available, services is built by the same call as ollama and differs only
        // in the results surface passed.
        [[fallthrough]];
    case QuelboRightColumnSurface::ollama: {
        const QuelboResultsSurface results =
            surface == QuelboRightColumnSurface::services ? QuelboResultsSurface::services : QuelboResultsSurface::ollama;
        surface_ = surfaces_.resultsSurface(results, ink(), QuelboToolSurfaceLayout::vertical, this);
        break;
    }
    }
    if (!surface_) // an empty place until the surface is there
        surface_ = new QWidget(this);
    // The stretch of 1 gives the surface the spare height, as the header is added with none.
    column_->addWidget(surface_, 1);
}

void QuelboRightColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QuelboWorkspaceCard::paintCard(painter, rect(), ink());
}
