/*
 * Turns clicks on the rail into requests to the layout model and mirrors the model's answer in the
 * buttons. A click doesn't change a button directly: the model's change signal, or
 * setColumnShown() from the window, leads to refresh(), which sets visibility, colours and open
 * state. isShowing() is the shared test behind both the click behaviour and the highlighted state,
 * so the two agree.
 */
#include "QuelboRightToolRail.h"

#include "QuelboWorkspaceCard.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboRailButton.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelVisibilityStore.h"
#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"

#include <QPainter>
#include <QVBoxLayout>

// A panel needs to be in neither set: one that is hidden, detached or both loses its button.
bool QuelboRightToolRail::isPanelAvailable(QuelboWorkspacePanelID panel, const QSet<QuelboWorkspacePanelID> &hidden,
                                           const QSet<QuelboWorkspacePanelID> &detached)
{
    return !hidden.contains(panel) && !detached.contains(panel);
}

QuelboRightToolRail::QuelboRightToolRail(QuelboLayoutModel &layout, std::function<void()> showFeedback, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , layout_(layout)
{
    refreshOn(layout_, &QuelboLayoutModel::changed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, QuelboSpacing::small, 0, QuelboSpacing::small);
    column->setSpacing(QuelboSpacing::small);
    // A button whose surface is asked for but gave way shows it (the left
    // column gives way instead); only one that shows closes it.
    auto toggle = [this](QuelboRightColumnSurface surface) {
        // The surface is captured by value because the handler outlives the constructor.
        // isShowing() runs at click time, so the same button can open now and close later.
        return [this, surface] {
            if (isShowing(surface))
                layout_.toggleRightColumn(surface);
            else
                layout_.showRightColumn(surface);
        };
    };
    assistant_ = new QuelboRailButton(QuelboIcon("wand.and.stars"), QStringLiteral("AI Assistant"), ink(), false, false, false,
                                      toggle(QuelboRightColumnSurface::assistant), this);
    services_ = new QuelboRailButton(QuelboIcon("switch.2"), QStringLiteral("Services"), ink(), false, false, false,
                                     toggle(QuelboRightColumnSurface::services), this);
    ollama_ = new QuelboRailButton(QuelboIcon("cpu"), QStringLiteral("Ollama"), ink(), false, false, false,
                                   toggle(QuelboRightColumnSurface::ollama), this);
    feedback_ = new QuelboRailButton(QuelboIcon("bubble.left.and.bubble.right"), QStringLiteral("Product Feedback"), ink(), false,
                                     false, true, [showFeedback] {
                                         if (showFeedback)
                                             showFeedback();
                                     },
                                     this);
    // The handler above copied showFeedback instead of moving it, so the parameter still tells
    // here whether a function was given.
    feedback_->setEnabled(bool(showFeedback));
    for (QWidget *button : {assistant_, services_, ollama_})
        column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addWidget(feedback_, 0, Qt::AlignHCenter);
    refreshNow();
}

bool QuelboRightToolRail::isShowing(QuelboRightColumnSurface surface) const
{
    // All three must hold. If the layout asks for services with aiVisible set but columnShown_ is
    // false, the result is false, the button looks closed, and a click calls showRightColumn()
    // rather than toggling.
    return columnShown_ && layout_.state().aiVisible && layout_.state().rightColumnSurface == surface;
}

void QuelboRightToolRail::setColumnShown(bool shown)
{
    // An unchanged value returns early, so repeated calls during layout cost no refresh.
    if (shown == columnShown_)
        return;
    columnShown_ = shown;
    refreshNow();
}

QuelboRailButton *QuelboRightToolRail::button(QuelboRightColumnSurface surface) const
{
    switch (surface) {
    case QuelboRightColumnSurface::assistant:
        return assistant_;
    case QuelboRightColumnSurface::services:
        // isHidden() reports the explicit setVisible(false) from refresh(). isVisible() would also
        // be false while the window itself isn't shown, and would lose a button that is available.
        // The assistant has no such test since refresh() doesn't hide it.
        return services_->isHidden() ? nullptr : services_;
    case QuelboRightColumnSurface::ollama:
        break;
    }
    return ollama_->isHidden() ? nullptr : ollama_;
}

void QuelboRightToolRail::refresh()
{
    const auto hidden = QuelboWorkspacePanelVisibilityStore::shared().hiddenPanels();
    const auto &detached = layout_.state().detachedPanels;
    // Visibility is settled from the two sets alone; a hidden button still gets its colours and
    // state below, so it is up to date when it comes back.
    services_->setVisible(isPanelAvailable(QuelboWorkspacePanelID::services, hidden, detached));
    ollama_->setVisible(isPanelAvailable(QuelboWorkspacePanelID::ollama, hidden, detached));
    const std::pair<QuelboRailButton *, QuelboRightColumnSurface> buttons[] = {
        {assistant_, QuelboRightColumnSurface::assistant},
        {services_, QuelboRightColumnSurface::services},
        {ollama_, QuelboRightColumnSurface::ollama}};
    for (const auto &[button, surface] : buttons) {
        button->setColors(ink());
        button->setOpen(isShowing(surface));
        button->setActive(isShowing(surface));
    }
    feedback_->setColors(ink());
    if (!(paintedInk_ == ink())) {
        paintedInk_ = ink();
        update();
    }
}

void QuelboRightToolRail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QuelboWorkspaceCard::paintCard(painter, rect(), ink());
}
