// Window layout: the restore at creation and the operations of the tool
// rail, the panel menus and the View menu.
#include "QuelboWorkspaceModel.h"

#include "QuelboDetachedPanelManager.h"
#include "QuelboWorkspaceEnvironmentOperations.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/workspace/chrome/QuelboWorkspacePanelVisibilityStore.h"
#include "apps/quelbo/workspace/chrome/QuelboWorkspaceWindowStateStore.h"

#include <QFileInfo>

using Key = QuelboWorkspaceWindowStateStore::Key;

namespace {

double clamped(double value, double low, double high) { return std::min(std::max(value, low), high); }

bool isTopSlotTool(QuelboToolWindowID tool)
{
    return tool == QuelboToolWindowID::project || tool == QuelboToolWindowID::commit || tool == QuelboToolWindowID::learn
        || tool == QuelboToolWindowID::search;
}

bool isBottomSlotTool(QuelboToolWindowID tool)
{
    return tool == QuelboToolWindowID::bookmarks || tool == QuelboToolWindowID::structure;
}

std::optional<QuelboRightColumnSurface> rightColumnPanelSurface(QuelboWorkspacePanelID panel)
{
    if (panel == QuelboWorkspacePanelID::services)
        return QuelboRightColumnSurface::services;
    if (panel == QuelboWorkspacePanelID::ollama)
        return QuelboRightColumnSurface::ollama;
    return std::nullopt;
}

} // namespace

void QuelboWorkspaceModel::restoreWindowLayout()
{
    const auto &state = *workspaceState_;
    layout_.sidebarVisible = state.boolValue(Key::leftContentVisible, true);

    if (auto raw = state.string(Key::leftTopTool)) {
        if (auto tool = QuelboToolWindowIDs::fromRaw(*raw); tool && isTopSlotTool(*tool))
            layout_.leftTopTool = *tool;
    }
    if (state.boolValue(Key::leftBottomVisible, true)) {
        if (auto raw = state.string(Key::leftBottomTool)) {
            if (auto tool = QuelboToolWindowIDs::fromRaw(*raw); tool && isBottomSlotTool(*tool))
                layout_.leftBottomTool = *tool;
        }
    } else {
        layout_.leftBottomTool.reset();
    }

    layout_.aiVisible = !state.boolValue(Key::aiCollapsed, false);
    if (auto raw = state.string(Key::selectedRightTool)) {
        if (auto surface = QuelboRightColumnSurfaces::fromRaw(*raw))
            layout_.rightColumnSurface = *surface;
    }

    const auto stored = state.string(Key::resultsSurface);
    const auto surface = stored ? QuelboResultsSurfaces::fromRaw(*stored) : std::nullopt;
    if (surface == QuelboResultsSurface::services || surface == QuelboResultsSurface::ollama) {
        // These surfaces moved to the right column.
        layout_.rightColumnSurface = surface == QuelboResultsSurface::services ? QuelboRightColumnSurface::services
                                                                               : QuelboRightColumnSurface::ollama;
        layout_.aiVisible = true;
        layout_.lastResultsSurface = QuelboResultsSurface::run;
        layout_.resultsSurface.reset();
    } else {
        const auto chosen = surface.value_or(QuelboResultsSurface::run);
        layout_.lastResultsSurface = chosen;
        if (state.boolValue(Key::resultsCollapsed, false))
            layout_.resultsSurface.reset();
        else
            layout_.resultsSurface = chosen;
    }

    layout_.leftColumnWidth = clamped(state.doubleValue(Key::leftContentWidth, 216), 180, 380);
    layout_.leftSlotSplit = clamped(state.doubleValue(Key::leftSlotSplit, 240), 90, 520);
    layout_.dockHeight = clamped(state.doubleValue(Key::bottomHeight, 190), 120, 520);
    layout_.aiColumnWidth = clamped(state.doubleValue(Key::aiWidth, 206), 180, 420);
}

bool QuelboWorkspaceModel::isPreviewable(const QUrl &fileURL)
{
    static const QStringList extensions = {QStringLiteral("md"),  QStringLiteral("markdown"), QStringLiteral("html"),
                                           QStringLiteral("htm"), QStringLiteral("svg"),      QStringLiteral("ipynb")};
    return extensions.contains(QFileInfo(fileURL.path()).suffix().toLower());
}

void QuelboWorkspaceModel::redock(QuelboWorkspacePanelID panel)
{
    layout_.detachedPanels.remove(panel);
    QuelboDetachedPanelManager::shared().removeAndClose({id_, panel});
    Q_EMIT changed();
}

void QuelboWorkspaceModel::persistResultsSurface()
{
    workspaceState_->setBool(!layout_.resultsSurface.has_value(), Key::resultsCollapsed);
    workspaceState_->setString(QuelboResultsSurfaces::rawValue(layout_.lastResultsSurface), Key::resultsSurface);
}

void QuelboWorkspaceModel::focusLeftSlot(QuelboLeftSlot slot)
{
    if (layout_.focusedLeftSlot == slot)
        return;
    layout_.focusedLeftSlot = slot;
    Q_EMIT changed();
}

void QuelboWorkspaceModel::collapseProjectTree()
{
    ++layout_.treeCollapseToken;
    Q_EMIT changed();
}

void QuelboWorkspaceModel::minimizeResultsSurface()
{
    layout_.resultsSurface.reset();
    Q_EMIT changed();
    persistResultsSurface();
}

void QuelboWorkspaceModel::closePanel(QuelboWorkspacePanelID panel)
{
    if (auto tool = QuelboWorkspacePanelIDs::toolWindowID(panel)) {
        if (isTopSlotTool(*tool) && layout_.leftTopTool == *tool) {
            layout_.sidebarVisible = false;
            Q_EMIT changed();
            workspaceState_->setBool(false, Key::leftContentVisible);
        } else if (isBottomSlotTool(*tool) && layout_.leftBottomTool == *tool) {
            layout_.leftBottomTool.reset();
            Q_EMIT changed();
            workspaceState_->setString(std::nullopt, Key::leftBottomTool);
            workspaceState_->setBool(false, Key::leftBottomVisible);
        }
        return;
    }
    if (auto right = rightColumnPanelSurface(panel)) {
        if (layout_.rightColumnSurface == *right) {
            layout_.aiVisible = false;
            Q_EMIT changed();
            workspaceState_->setBool(true, Key::aiCollapsed);
        }
        return;
    }
    if (layout_.resultsSurface && QuelboWorkspacePanelIDs::hostsResultsSurface(panel, *layout_.resultsSurface)) {
        layout_.resultsSurface.reset();
        Q_EMIT changed();
        persistResultsSurface();
    }
}

void QuelboWorkspaceModel::detachPanel(QuelboWorkspacePanelID panel)
{
    layout_.detachedPanels.insert(panel);
    if (layout_.resultsSurface && QuelboWorkspacePanelIDs::hostsResultsSurface(panel, *layout_.resultsSurface)) {
        layout_.resultsSurface.reset();
        Q_EMIT changed();
        persistResultsSurface();
        return;
    }
    Q_EMIT changed();
    closePanel(panel);
}

void QuelboWorkspaceModel::panelWindowDidClose(QuelboWorkspacePanelID panel)
{
    layout_.detachedPanels.remove(panel);
    Q_EMIT changed();
    for (QuelboResultsSurface surface : terminalSessionSurfaces) {
        if (QuelboWorkspacePanelIDs::hostsResultsSurface(panel, surface))
            stopTerminalSession(surface);
    }
}

void QuelboWorkspaceModel::bringPanelBack(QuelboWorkspacePanelID panel)
{
    // Hidden from the toolbar is a choice of every window; detached is this window's.
    auto &visibility = QuelboWorkspacePanelVisibilityStore::shared();
    if (visibility.isHidden(panel)) {
        auto hidden = visibility.hiddenPanels();
        hidden.remove(panel);
        visibility.setHiddenPanels(hidden);
        visibility.save();
    }
    redock(panel);
}

void QuelboWorkspaceModel::revealPanel(QuelboWorkspacePanelID panel)
{
    bringPanelBack(panel);
    if (auto tool = QuelboWorkspacePanelIDs::toolWindowID(panel))
        showToolWindow(*tool);
    else if (auto surface = QuelboWorkspacePanelIDs::resultsSurface(panel))
        showResultsSurface(*surface);
}

void QuelboWorkspaceModel::removePanelFromToolbar(QuelboWorkspacePanelID panel)
{
    if (panel == QuelboWorkspacePanelID::project)
        return;
    auto &visibility = QuelboWorkspacePanelVisibilityStore::shared();
    auto hidden = visibility.hiddenPanels();
    hidden.insert(panel);
    visibility.setHiddenPanels(hidden);
    visibility.save();
    layout_.detachedPanels.remove(panel);
    Q_EMIT changed();
    closePanel(panel);
}

void QuelboWorkspaceModel::selectToolWindow(QuelboToolWindowID tool)
{
    if (tool == QuelboToolWindowID::commit)
        refreshGitStatus();
    if (auto panel = QuelboWorkspacePanelIDs::fromLeftToolWindow(tool))
        redock(*panel);
    if (isTopSlotTool(tool)) {
        layout_.leftTopTool = tool;
        layout_.focusedLeftSlot = QuelboLeftSlot::top;
        layout_.sidebarVisible = true;
        Q_EMIT changed();
        workspaceState_->setString(QuelboToolWindowIDs::rawValue(tool), Key::leftTopTool);
        workspaceState_->setBool(true, Key::leftContentVisible);
        return;
    }
    if (isBottomSlotTool(tool)) {
        // A second click on the focused, shown bottom tool closes the slot.
        if (layout_.leftBottomTool == tool && layout_.focusedLeftSlot == QuelboLeftSlot::bottom && layout_.sidebarVisible) {
            layout_.leftBottomTool.reset();
        } else {
            layout_.leftBottomTool = tool;
            layout_.focusedLeftSlot = QuelboLeftSlot::bottom;
        }
        layout_.sidebarVisible = true;
        Q_EMIT changed();
        workspaceState_->setString(layout_.leftBottomTool ? std::optional(QuelboToolWindowIDs::rawValue(*layout_.leftBottomTool))
                                                          : std::nullopt,
                                   Key::leftBottomTool);
        workspaceState_->setBool(layout_.leftBottomTool.has_value(), Key::leftBottomVisible);
        workspaceState_->setBool(true, Key::leftContentVisible);
        return;
    }
    routeToolWindow(tool, false);
}

void QuelboWorkspaceModel::showToolWindow(QuelboToolWindowID tool)
{
    if (tool == QuelboToolWindowID::commit)
        refreshGitStatus();
    if (auto panel = QuelboWorkspacePanelIDs::fromLeftToolWindow(tool))
        bringPanelBack(*panel);
    if (isTopSlotTool(tool)) {
        layout_.leftTopTool = tool;
        layout_.focusedLeftSlot = QuelboLeftSlot::top;
        layout_.sidebarVisible = true;
        Q_EMIT changed();
        workspaceState_->setString(QuelboToolWindowIDs::rawValue(tool), Key::leftTopTool);
        workspaceState_->setBool(true, Key::leftContentVisible);
    } else if (isBottomSlotTool(tool)) {
        layout_.leftBottomTool = tool;
        layout_.focusedLeftSlot = QuelboLeftSlot::bottom;
        layout_.sidebarVisible = true;
        Q_EMIT changed();
        workspaceState_->setString(QuelboToolWindowIDs::rawValue(tool), Key::leftBottomTool);
        workspaceState_->setBool(true, Key::leftBottomVisible);
        workspaceState_->setBool(true, Key::leftContentVisible);
    } else {
        routeToolWindow(tool, true);
    }
}

void QuelboWorkspaceModel::routeToolWindow(QuelboToolWindowID tool, bool revealing)
{
    std::optional<QuelboResultsSurface> surface;
    switch (tool) {
    case QuelboToolWindowID::versionControl:
    case QuelboToolWindowID::git:
        surface = QuelboResultsSurface::gitLog;
        break;
    case QuelboToolWindowID::run:
        surface = QuelboResultsSurface::run;
        break;
    case QuelboToolWindowID::pythonConsole:
        surface = QuelboResultsSurface::console;
        break;
    case QuelboToolWindowID::debug:
        surface = QuelboResultsSurface::debug;
        break;
    case QuelboToolWindowID::problems:
        surface = QuelboResultsSurface::problems;
        break;
    case QuelboToolWindowID::terminal:
        surface = QuelboResultsSurface::terminal;
        break;
    case QuelboToolWindowID::services:
        surface = QuelboResultsSurface::services;
        break;
    case QuelboToolWindowID::packages:
    case QuelboToolWindowID::database:
        surface = QuelboResultsSurface::packages;
        break;
    case QuelboToolWindowID::examples:
        revealing ? showToolWindow(QuelboToolWindowID::learn) : selectToolWindow(QuelboToolWindowID::learn);
        return;
    case QuelboToolWindowID::assistant:
        revealing ? showRightColumn(QuelboRightColumnSurface::assistant)
                  : toggleRightColumn(QuelboRightColumnSurface::assistant);
        return;
    case QuelboToolWindowID::preview:
        if (documents_.selectedFileURL && isPreviewable(*documents_.selectedFileURL))
            setEditorViewMode(QuelboEditorViewMode::preview, documents_.selectedFileURL);
        return;
    default:
        return;
    }
    if (revealing && layout_.resultsSurface == surface)
        return;
    dockPanel(*surface);
}

void QuelboWorkspaceModel::showResultsSurface(QuelboResultsSurface surface)
{
    if (surface == QuelboResultsSurface::services) {
        showRightColumn(QuelboRightColumnSurface::services);
        return;
    }
    if (surface == QuelboResultsSurface::ollama) {
        showRightColumn(QuelboRightColumnSurface::ollama);
        return;
    }
    bringPanelBack(QuelboWorkspacePanelIDs::fromResultsSurface(surface));
    layout_.lastResultsSurface = surface;
    layout_.resultsSurface = surface;
    Q_EMIT changed();
    persistResultsSurface();
    if (helper().helperAvailable && (surface == QuelboResultsSurface::terminal || surface == QuelboResultsSurface::console))
        startTerminalSession(surface);
}

void QuelboWorkspaceModel::showRightColumn(QuelboRightColumnSurface surface)
{
    layout_.rightColumnSurface = surface;
    layout_.aiVisible = true;
    Q_EMIT changed();
    workspaceState_->setString(QuelboRightColumnSurfaces::rawValue(surface), Key::selectedRightTool);
    workspaceState_->setBool(false, Key::aiCollapsed);
    if (surface == QuelboRightColumnSurface::services && helper().helperAvailable && services_.environment)
        services_.environment->refreshDocker();
}

void QuelboWorkspaceModel::toggleRightColumn(QuelboRightColumnSurface surface)
{
    if (layout_.aiVisible && layout_.rightColumnSurface == surface) {
        layout_.aiVisible = false;
        Q_EMIT changed();
        workspaceState_->setBool(true, Key::aiCollapsed);
        return;
    }
    showRightColumn(surface);
}

void QuelboWorkspaceModel::setEditorViewMode(QuelboEditorViewMode mode, const std::optional<QUrl> &fileURL)
{
    if (!fileURL)
        return;
    if (mode != QuelboEditorViewMode::editor && !isPreviewable(*fileURL))
        return;
    const QString key = QuelboTextUtil::standardizedPath(*fileURL);
    const bool selected = documents_.selectedFileURL && QuelboTextUtil::standardizedPath(*documents_.selectedFileURL) == key;
    if (mode == QuelboEditorViewMode::preview && selected && documents_.isDirty) {
        // The preview shows the file on disk: save first, switch only when clean.
        const QPointer<QuelboWorkspaceModel> self(this);
        saveSelectedFile(false, [self, key] {
            if (!self || self->documents_.isDirty)
                return;
            self->documents_.viewModes.insert(key, QuelboEditorViewMode::preview);
            Q_EMIT self->changed();
        });
        return;
    }
    documents_.viewModes.insert(key, mode);
    Q_EMIT changed();
}

void QuelboWorkspaceModel::dockPanel(QuelboResultsSurface surface)
{
    redock(QuelboWorkspacePanelIDs::fromResultsSurface(surface));
    showResultsSurface(surface);
}

void QuelboWorkspaceModel::setPanelSizes(double leftColumnWidth, double leftSlotSplit, double dockHeight,
                                               double aiColumnWidth)
{
    layout_.leftColumnWidth = leftColumnWidth;
    layout_.leftSlotSplit = leftSlotSplit;
    layout_.dockHeight = dockHeight;
    layout_.aiColumnWidth = aiColumnWidth;
    Q_EMIT changed();
}

void QuelboWorkspaceModel::savePanelSizes()
{
    workspaceState_->setDouble(layout_.leftColumnWidth, Key::leftContentWidth);
    workspaceState_->setDouble(layout_.leftSlotSplit, Key::leftSlotSplit);
    workspaceState_->setDouble(layout_.dockHeight, Key::bottomHeight);
    workspaceState_->setDouble(layout_.aiColumnWidth, Key::aiWidth);
}
