/*
 * Shows one panel in a top-level window and keeps the shared entries of QuelboDetachedPanelManager
 * in step with it. openFor() reuses the window registered under the model's id and the panel, or
 * builds and registers a new one. The constructor restores the saved frame and chooses the
 * content, and closeEvent() saves the frame again. Whether the layout model hears of a close
 * depends on the entry still being there, so whoever closes the window silently removes the entry
 * first.
 */
#include "QuelboDetachedPanelView.h"

#include "QuelboLeftColumn.h"
#include "QuelboResultsDock.h"
#include "QuelboWorkspaceWindowSurfaces.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/model/QuelboDetachedPanelManager.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "libs/platform/QuelboSettingsStore.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A panel with a tool window counts as a left panel, and the others are treated as results
// surfaces; the sizes here and the content built in the constructor follow the same split.
bool isLeftPanel(QuelboWorkspacePanelID panel) { return QuelboWorkspacePanelIDs::toolWindowID(panel).has_value(); }

} // namespace

QSize QuelboDetachedPanelView::defaultSize(QuelboWorkspacePanelID panel)
{
    return isLeftPanel(panel) ? QSize(360, 520) : QSize(760, 420);
}

QSize QuelboDetachedPanelView::minimumSize(QuelboWorkspacePanelID panel)
{
    return isLeftPanel(panel) ? QSize(280, 320) : QSize(560, 280);
}

QString QuelboDetachedPanelView::frameKey(QuelboWorkspacePanelID panel)
{
    // The key holds no model id, so windows of the same panel in different projects share one
    // frame, and the last one closed sets it.
    return QStringLiteral("Quelbo.DetachedPanel.") + QuelboWorkspacePanelIDs::rawValue(panel);
}

QuelboDetachedPanelView *QuelboDetachedPanelView::find(QuelboWorkspacePanelID panel, const QuelboWorkspaceModel &model)
{
    const auto &entries = QuelboDetachedPanelManager::shared().entries;
    const auto it = entries.constFind({model.id(), panel});
    // The cast gives null when the controller is gone or is another type, so callers see that as
    // no window.
    return it == entries.constEnd() ? nullptr : qobject_cast<QuelboDetachedPanelView *>(it->controller.data());
}

QuelboDetachedPanelView *QuelboDetachedPanelView::openFor(QuelboWorkspacePanelID panel, const QuelboWorkspaceWindowParts &parts)
{
    QuelboWorkspaceModel &model = parts.workspace;
    if (auto *existing = find(panel, model)) {
        existing->show();
        existing->raise();
        existing->activateWindow();
        return existing;
    }
    auto *window = new QuelboDetachedPanelView(panel, parts);
    // Registered under the same key that find() looks up, so a second openFor() reaches this
    // window and closeEvent() can recognise it.
    QuelboDetachedPanelManager::shared().entries.insert({model.id(), panel}, {window, &model});
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void QuelboDetachedPanelView::closeFor(QuelboWorkspacePanelID panel, QuelboWorkspaceModel &model)
{
    QuelboDetachedPanelManager::shared().removeAndClose({model.id(), panel});
}

QuelboDetachedPanelView::QuelboDetachedPanelView(QuelboWorkspacePanelID panel, const QuelboWorkspaceWindowParts &parts)
    : QWidget(nullptr, Qt::Window)
    , panel_(panel)
    , model_(&parts.workspace)
    , layout_(&parts.workspaceParts.layoutModel)
    , surfaces_(parts.surfaces)
{
    QuelboWorkspaceModel &model = parts.workspace;
    // Nothing here deletes the window explicitly, so closing it has to.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QuelboWorkspacePanelIDs::title(panel));
    setMinimumSize(minimumSize(panel));
    resize(defaultSize(panel));
    const QJsonArray frame = QuelboSettingsStore::standard().value(frameKey(panel)).toArray();
    if (frame.size() == 4) {
        const QRect saved(frame[0].toInt(), frame[1].toInt(), frame[2].toInt(), frame[3].toInt());
        // A saved size below the minimum is raised per side: 200 by 600 for a left panel becomes
        // 280 by 600.
        resize(saved.size().expandedTo(minimumSize(panel)));
        // A frame saved on a screen that is gone opens where the window manager puts it.
        for (QScreen *screen : QGuiApplication::screens())
            if (screen->availableGeometry().intersects(saved)) {
                // One screen that overlaps the saved frame is enough, even if part of the window
                // lies outside it.
                move(saved.topLeft());
                break;
            }
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(QuelboSpacing::small, QuelboSpacing::small, QuelboSpacing::small, QuelboSpacing::small);
    const QPointer<QuelboDetachedPanelView> self(this);
    auto closeDetached = [self] {
        // The content keeps this callback, so it checks that both the window and the model still
        // exist before using them.
        if (self && self->model_)
            QuelboDetachedPanelView::closeFor(self->panel_, *self->model_);
    };
    if (auto tool = QuelboWorkspacePanelIDs::toolWindowID(panel)) {
        const QuelboLeftSlot slot = (*tool == QuelboToolWindowID::structure || *tool == QuelboToolWindowID::bookmarks)
                                        ? QuelboLeftSlot::bottom
                                        : QuelboLeftSlot::top;
        content_ = new QuelboLeftColumn({parts.workspaceParts.layoutModel, parts.workspaceParts.helperStatus, parts.workspaceParts.gitModel, *surfaces_}, slot, tool, QuelboPanelDisplayMode::detached, closeDetached, this);
    } else {
        // A panel with neither a tool window nor a results surface falls back to the run surface.
        const QuelboResultsSurface surface = QuelboWorkspacePanelIDs::resultsSurface(panel).value_or(QuelboResultsSurface::run);
        content_ = new QuelboResultsDock(QuelboResultsDock::Models::of(parts), surface, QuelboPanelDisplayMode::detached, closeDetached, this);
    }
    layout->addWidget(content_);
    // Every window of the application has its menu bar.
    surfaces_->installMenuBar(this);
    // Without an owner to keep it, the window goes with its model.
    connect(&model, &QObject::destroyed, this, [this] {
        // The entries go before close(), so closeEvent() finds none and does not report a user's
        // close while the model is being destroyed. erase() returns the next iterator, which keeps
        // the loop valid.
        auto &entries = QuelboDetachedPanelManager::shared().entries;
        for (auto it = entries.begin(); it != entries.end();)
            it = it->controller == this ? entries.erase(it) : std::next(it);
        QWidget::close();
    });
}

QuelboWorkspaceModel *QuelboDetachedPanelView::model() const { return model_; }

void QuelboDetachedPanelView::saveFrame()
{
    // pos() includes the window's frame and size() does not, just as move() and resize() expect in
    // the constructor, so the window does not drift each time it is reopened.
    const QRect frame(pos(), size());
    QuelboSettingsStore::standard().setValue(frameKey(panel_),
                                            QJsonArray{frame.x(), frame.y(), frame.width(), frame.height()});
}

void QuelboDetachedPanelView::closeEvent(QCloseEvent *event)
{
    saveFrame();
    // Closed by its own button: the model is told; closed by the manager
    // (docking the panel again), the entry is already gone.
    auto &entries = QuelboDetachedPanelManager::shared().entries;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->controller == this) {
            // Copied out because the key is gone once the entry is erased.
            const QuelboWorkspacePanelID panel = it.key().panel;
            entries.erase(it);
            if (layout_)
                layout_->panelWindowDidClose(panel);
            // The erased iterator must not be advanced, so the loop ends here.
            break;
        }
    }
    event->accept();
}

void QuelboDetachedPanelView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colours are looked up at each paint, so a repaint after a theme change needs no stored
    // ink.
    painter.fillRect(rect(), QuelboChromeColors::current(this).colour(QuelboColourRole::canvas));
}
