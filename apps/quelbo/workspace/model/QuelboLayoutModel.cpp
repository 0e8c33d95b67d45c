/*
 * Keeps which tools, surfaces and detached panels a project window shows, and mirrors the lasting
 * part of that into the window state store. The constructor fills `state_` from the store; later
 * calls change `state_`, emit changed() and write the affected keys. Tool requests split three
 * ways: top slot, bottom slot, or routeToolWindow(), which leads to the results dock, the right
 * column or a hook. The select and toggle methods act like a click and may close what is shown,
 * while the show and reveal methods leave it open.
 */
#include "QuelboLayoutModel.h"

#include "QuelboDetachedPanelManager.h"

#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelVisibilityStore.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceWindowStateStore.h"

using Key = QuelboWorkspaceWindowStateStore::Key;

namespace {

// The lower bound is applied first, then the upper: with bounds 180 and 380, 150 becomes 180 and
// 500 becomes 380.
double clamped(double value, double low, double high) { return std::min(std::max(value, low), high); }

// This test and isBottomSlotTool() must not overlap: callers ask for the top slot first, and a
// tool in neither goes to routeToolWindow().
bool isTopSlotTool(QuelboToolWindowID tool)
{
    return tool == QuelboToolWindowID::project || tool == QuelboToolWindowID::commit || tool == QuelboToolWindowID::learn
        || tool == QuelboToolWindowID::search;
}

bool isBottomSlotTool(QuelboToolWindowID tool)
{
    return tool == QuelboToolWindowID::bookmarks || tool == QuelboToolWindowID::structure;
}

// Panels of the right column; nullopt sends closePanel() on to the results dock.
std::optional<QuelboRightColumnSurface> rightColumnPanelSurface(QuelboWorkspacePanelID panel)
{
    if (panel == QuelboWorkspacePanelID::services)
        return QuelboRightColumnSurface::services;
    if (panel == QuelboWorkspacePanelID::ollama)
        return QuelboRightColumnSurface::ollama;
    return std::nullopt;
}

} // namespace

QuelboLayoutModel::QuelboLayoutModel(QuelboWorkspaceWindowStateStore &store, QUuid windowID, Hooks hooks, QObject *parent)
    : QObject(parent)
    , store_(store)
    , windowID_(windowID)
    , hooks_(std::move(hooks))
{
    restore();
}

// Reads the stored layout without emitting changed(). A missing or unknown name leaves the default
// of `state_` in place, so a damaged store still gives a usable layout.
void QuelboLayoutModel::restore()
{
    const auto &state = store_;
    state_.sidebarVisible = state.boolValue(Key::leftContentVisible, true);

    if (auto raw = state.string(Key::leftTopTool)) {
        // A known tool that belongs to another slot is ignored as well, which keeps the top slot
        // from showing a bottom tool.
        if (auto tool = QuelboToolWindowIDs::fromRaw(*raw); tool && isTopSlotTool(*tool))
            state_.leftTopTool = *tool;
    }
    if (state.boolValue(Key::leftBottomVisible, true)) {
        if (auto raw = state.string(Key::leftBottomTool)) {
            if (auto tool = QuelboToolWindowIDs::fromRaw(*raw); tool && isBottomSlotTool(*tool))
                state_.leftBottomTool = *tool;
        }
    } else {
        // An explicit reset is needed because `state_` may start with a default bottom tool.
        state_.leftBottomTool.reset();
    }

    state_.aiVisible = !state.boolValue(Key::aiCollapsed, false);
    if (auto raw = state.string(Key::selectedRightTool)) {
        if (auto surface = QuelboRightColumnSurfaces::fromRaw(*raw))
            state_.rightColumnSurface = *surface;
    }

    const auto stored = state.string(Key::resultsSurface);
    const auto surface = stored ? QuelboResultsSurfaces::fromRaw(*stored) : std::nullopt;
    // An empty optional compares unequal to both values, so a missing name takes the else branch.
    // This test must come after the right column's keys are read, since it overrides the surface
    // and visibility taken from them.
    if (surface == QuelboResultsSurface::services || surface == QuelboResultsSurface::ollama) {
        // These surfaces moved to the right column.
        state_.rightColumnSurface = surface == QuelboResultsSurface::services ? QuelboRightColumnSurface::services
                                                                               : QuelboRightColumnSurface::ollama;
        state_.aiVisible = true;
        state_.lastResultsSurface = QuelboResultsSurface::run;
        state_.resultsSurface.reset();
    } else {
        // The surface is remembered even when the dock is collapsed, so `lastResultsSurface` still
        // names it while `resultsSurface` is empty.
        const auto chosen = surface.value_or(QuelboResultsSurface::run);
        state_.lastResultsSurface = chosen;
        if (state.boolValue(Key::resultsCollapsed, false))
            state_.resultsSurface.reset();
        else
            state_.resultsSurface = chosen;
    }

    state_.leftColumnWidth = clamped(state.doubleValue(Key::leftContentWidth, 216), 180, 380);
    // 0 (never dragged) keeps the top slot at its share of the column.
    const double slotSplit = state.doubleValue(Key::leftSlotSplit, 0);
    // Zero and negative values mean "no split set" and must not be clamped, or they would turn
    // into 90. A positive 40 does become 90.
    state_.leftSlotSplit = slotSplit <= 0 ? 0 : clamped(slotSplit, 90, 2000);
    state_.dockHeight = clamped(state.doubleValue(Key::bottomHeight, kDefaultDockHeight), 120, 520);
    state_.aiColumnWidth = clamped(state.doubleValue(Key::aiWidth, 206), 180, 420);
}

// Ends the detached state and closes the panel's own window, but does not show the panel in the
// main window; callers do that next. changed() is emitted even if the panel was not detached.
void QuelboLayoutModel::redock(QuelboWorkspacePanelID panel)
{
    state_.detachedPanels.remove(panel);
    QuelboDetachedPanelManager::shared().removeAndClose({windowID_, panel});
    Q_EMIT changed();
}

// Call this after `resultsSurface` has changed: the collapsed flag is derived from whether it
// holds a value. The name stored is the last surface, so a collapsed dock can come back with it
// after a restart.
void QuelboLayoutModel::persistResultsSurface()
{
    store_.setBool(!state_.resultsSurface.has_value(), Key::resultsCollapsed);
    store_.setString(QuelboResultsSurfaces::rawValue(state_.lastResultsSurface), Key::resultsSurface);
}

void QuelboLayoutModel::focusLeftSlot(QuelboLeftSlot slot)
{
    if (state_.focusedLeftSlot == slot)
        return;
    state_.focusedLeftSlot = slot;
    Q_EMIT changed();
}

void QuelboLayoutModel::collapseProjectTree()
{
    // A counter instead of a flag makes each request a new value, so two collapses in a row can be
    // told apart.
    ++state_.treeCollapseToken;
    Q_EMIT changed();
}

// `lastResultsSurface` stays as it is, so the store keeps the name of the surface that was
// minimized.
void QuelboLayoutModel::minimizeResultsSurface()
{
    state_.resultsSurface.reset();
    Q_EMIT changed();
    persistResultsSurface();
}

// Tries the left slots, then the right column, then the results dock. A panel that is not the one
// currently shown in its place changes nothing and emits nothing.
void QuelboLayoutModel::closePanel(QuelboWorkspacePanelID panel)
{
    if (auto tool = QuelboWorkspacePanelIDs::toolWindowID(panel)) {
        // Closing the top tool hides the sidebar but keeps `leftTopTool`, so toggleSidebar()
        // brings the same tool back. Closing the bottom tool empties its slot and leaves the
        // sidebar visible.
        if (isTopSlotTool(*tool) && state_.leftTopTool == *tool) {
            state_.sidebarVisible = false;
            Q_EMIT changed();
            store_.setBool(false, Key::leftContentVisible);
        } else if (isBottomSlotTool(*tool) && state_.leftBottomTool == *tool) {
            state_.leftBottomTool.reset();
            Q_EMIT changed();
            store_.setString(std::nullopt, Key::leftBottomTool);
            store_.setBool(false, Key::leftBottomVisible);
        }
        return;
    }
    if (auto right = rightColumnPanelSurface(panel)) {
        if (state_.rightColumnSurface == *right) {
            state_.aiVisible = false;
            Q_EMIT changed();
            store_.setBool(true, Key::aiCollapsed);
        }
        return;
    }
    if (state_.resultsSurface && QuelboWorkspacePanelIDs::hostsResultsSurface(panel, *state_.resultsSurface)) {
        state_.resultsSurface.reset();
        Q_EMIT changed();
        persistResultsSurface();
    }
}

// The panel joins `detachedPanels` before any signal, so listeners learn that it is detached no
// later than that its place became empty.
void QuelboLayoutModel::detachPanel(QuelboWorkspacePanelID panel)
{
    state_.detachedPanels.insert(panel);
    // Handled here instead of in closePanel() so that one changed() covers both the detaching and
    // the emptied dock.
    if (state_.resultsSurface && QuelboWorkspacePanelIDs::hostsResultsSurface(panel, *state_.resultsSurface)) {
        state_.resultsSurface.reset();
        Q_EMIT changed();
        persistResultsSurface();
        return;
    }
    Q_EMIT changed();
    closePanel(panel);
}

// The window is already closed here, so unlike redock() this does not ask the panel manager to
// close it. The hook runs after changed(), when the panel no longer counts as detached.
void QuelboLayoutModel::panelWindowDidClose(QuelboWorkspacePanelID panel)
{
    state_.detachedPanels.remove(panel);
    Q_EMIT changed();
    if (hooks_.panelWindowClosed)
        hooks_.panelWindowClosed(panel);
}

void QuelboLayoutModel::bringPanelBack(QuelboWorkspacePanelID panel)
{
    // Hidden from the toolbar is a choice of every window; detached is this window's.
    auto &visibility = QuelboWorkspacePanelVisibilityStore::shared();
    // The shared store is written only if the panel really was hidden, which spares a save on
    // every reveal.
    if (visibility.isHidden(panel)) {
        auto hidden = visibility.hiddenPanels();
        hidden.remove(panel);
        visibility.setHiddenPanels(hidden);
        visibility.save();
    }
    redock(panel);
}

// The tool mapping is tried before the results surface. A panel with neither is made available
// again but nothing is opened for it.
void QuelboLayoutModel::revealPanel(QuelboWorkspacePanelID panel)
{
    bringPanelBack(panel);
    if (auto tool = QuelboWorkspacePanelIDs::toolWindowID(panel))
        showToolWindow(*tool);
    else if (auto surface = QuelboWorkspacePanelIDs::resultsSurface(panel))
        showResultsSurface(*surface);
}

void QuelboLayoutModel::removePanelFromToolbar(QuelboWorkspacePanelID panel)
{
    // The project panel cannot be hidden from the toolbar.
    if (panel == QuelboWorkspacePanelID::project)
        return;
    auto &visibility = QuelboWorkspacePanelVisibilityStore::shared();
    auto hidden = visibility.hiddenPanels();
    hidden.insert(panel);
    visibility.setHiddenPanels(hidden);
    visibility.save();
    state_.detachedPanels.remove(panel);
    Q_EMIT changed();
    // Hiding the toolbar entry does not by itself close a panel that is showing, so that is done
    // as a separate step.
    closePanel(panel);
}

// Acts as a click on a tool's button: it may close what is already shown. It ends a detached state
// through redock() but, unlike showToolWindow(), leaves the toolbar's hidden panels alone.
void QuelboLayoutModel::selectToolWindow(QuelboToolWindowID tool)
{
    if (tool == QuelboToolWindowID::commit && hooks_.commitToolShown)
        hooks_.commitToolShown();
    if (auto panel = QuelboWorkspacePanelIDs::fromLeftToolWindow(tool))
        redock(*panel);
    if (isTopSlotTool(tool)) {
        showInTopSlot(tool);
        return;
    }
    if (isBottomSlotTool(tool)) {
        // A second click on the focused, shown bottom tool closes the slot.
        if (state_.leftBottomTool == tool && state_.focusedLeftSlot == QuelboLeftSlot::bottom && state_.sidebarVisible) {
            state_.leftBottomTool.reset();
        } else {
            // Also taken when the tool is in the slot but the focus is on top or the sidebar is
            // hidden: the first click then focuses or shows it, and a further one closes it.
            state_.leftBottomTool = tool;
            state_.focusedLeftSlot = QuelboLeftSlot::bottom;
        }
        state_.sidebarVisible = true;
        state_.rightAskedLast = false;
        Q_EMIT changed();
        store_.setString(state_.leftBottomTool ? std::optional(QuelboToolWindowIDs::rawValue(*state_.leftBottomTool))
                                                          : std::nullopt,
                                   Key::leftBottomTool);
        // Both keys are written together because restore() reads the tool's name only when the
        // visible flag is set.
        store_.setBool(state_.leftBottomTool.has_value(), Key::leftBottomVisible);
        store_.setBool(true, Key::leftContentVisible);
        return;
    }
    routeToolWindow(tool, false);
}

// Opens the tool whatever the current state is, so repeated calls never close it. A panel hidden
// from the toolbar is made visible there again.
void QuelboLayoutModel::showToolWindow(QuelboToolWindowID tool)
{
    if (tool == QuelboToolWindowID::commit && hooks_.commitToolShown)
        hooks_.commitToolShown();
    if (auto panel = QuelboWorkspacePanelIDs::fromLeftToolWindow(tool))
        bringPanelBack(*panel);
    if (isTopSlotTool(tool)) {
        showInTopSlot(tool);
    } else if (isBottomSlotTool(tool)) {
        showInBottomSlot(tool);
    } else {
        routeToolWindow(tool, true);
    }
}

// Places the tools that have no left slot. `revealing` is true when the tool must end up shown and
// false for a click, which may toggle it.
void QuelboLayoutModel::routeToolWindow(QuelboToolWindowID tool, bool revealing)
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
    // Learn is a top slot tool, so this call back into the public methods does not return here and
    // cannot loop.
    case QuelboToolWindowID::examples:
        revealing ? showToolWindow(QuelboToolWindowID::learn) : selectToolWindow(QuelboToolWindowID::learn);
        return;
    case QuelboToolWindowID::assistant:
        revealing ? showRightColumn(QuelboRightColumnSurface::assistant)
                  : toggleRightColumn(QuelboRightColumnSurface::assistant);
        return;
    case QuelboToolWindowID::preview:
        if (hooks_.previewRequested)
            hooks_.previewRequested();
        return;
    default:
        return;
    }
    // Nothing is emitted or stored and no hook runs when the surface is already showing. `surface`
    // has a value at this point because the cases that set none have returned.
    if (revealing && state_.resultsSurface == surface)
        return;
    dockPanel(*surface);
}

// Services and Ollama live in the right column, so they are redirected before the dock's state is
// touched.
void QuelboLayoutModel::showResultsSurface(QuelboResultsSurface surface)
{
    if (surface == QuelboResultsSurface::services) {
        showRightColumn(QuelboRightColumnSurface::services);
        return;
    }
    if (surface == QuelboResultsSurface::ollama) {
        showRightColumn(QuelboRightColumnSurface::ollama);
        return;
    }
    // Done first because it emits changed() itself: the panel is docked again before the surface
    // is announced.
    bringPanelBack(QuelboWorkspacePanelIDs::fromResultsSurface(surface));
    state_.lastResultsSurface = surface;
    state_.resultsSurface = surface;
    Q_EMIT changed();
    persistResultsSurface();
    // The hook comes last, so it finds the new surface both in the state and in the store.
    if (hooks_.resultsSurfaceShown)
        hooks_.resultsSurfaceShown(surface);
}

void QuelboLayoutModel::showRightColumn(QuelboRightColumnSurface surface)
{
    state_.rightColumnSurface = surface;
    state_.aiVisible = true;
    // Cleared again when a left slot or the sidebar is shown, so it records which side was asked
    // for last.
    state_.rightAskedLast = true;
    Q_EMIT changed();
    store_.setString(QuelboRightColumnSurfaces::rawValue(surface), Key::selectedRightTool);
    store_.setBool(false, Key::aiCollapsed);
    if (surface == QuelboRightColumnSurface::services && hooks_.servicesShown)
        hooks_.servicesShown();
}

void QuelboLayoutModel::toggleRightColumn(QuelboRightColumnSurface surface)
{
    // Closes the column only for the surface it is showing; with another surface open, the call
    // switches to the requested one. The surface itself is kept while the column is hidden.
    if (state_.aiVisible && state_.rightColumnSurface == surface) {
        state_.aiVisible = false;
        Q_EMIT changed();
        store_.setBool(true, Key::aiCollapsed);
        return;
    }
    showRightColumn(surface);
}

void QuelboLayoutModel::dockPanel(QuelboResultsSurface surface)
{
    // Needed for services and Ollama: showResultsSurface() passes them to the right column without
    // redocking their panels.
    redock(QuelboWorkspacePanelIDs::fromResultsSurface(surface));
    showResultsSurface(surface);
}

// Takes the sizes as given and stores nothing, so it can be called repeatedly during a drag;
// savePanelSizes() writes them. The limits are applied in restore(), where a saved left width of
// 500 comes back as 380.
void QuelboLayoutModel::setPanelSizes(double leftColumnWidth, double leftSlotSplit, double dockHeight,
                                               double aiColumnWidth)
{
    state_.leftColumnWidth = leftColumnWidth;
    state_.leftSlotSplit = leftSlotSplit;
    state_.dockHeight = dockHeight;
    state_.aiColumnWidth = aiColumnWidth;
    Q_EMIT changed();
}

void QuelboLayoutModel::savePanelSizes()
{
    store_.setDouble(state_.leftColumnWidth, Key::leftContentWidth);
    store_.setDouble(state_.leftSlotSplit, Key::leftSlotSplit);
    store_.setDouble(state_.dockHeight, Key::bottomHeight);
    store_.setDouble(state_.aiColumnWidth, Key::aiWidth);
}

// The bottom slot keeps its tool. The signal goes out before the store is written, so a listener
// must read the model's state and not the store.
void QuelboLayoutModel::showInTopSlot(QuelboToolWindowID tool)
{
    state_.leftTopTool = tool;
    state_.focusedLeftSlot = QuelboLeftSlot::top;
    state_.sidebarVisible = true;
    state_.rightAskedLast = false;
    Q_EMIT changed();
    store_.setString(QuelboToolWindowIDs::rawValue(tool), Key::leftTopTool);
    store_.setBool(true, Key::leftContentVisible);
}

void QuelboLayoutModel::showInBottomSlot(QuelboToolWindowID tool)
{
    state_.leftBottomTool = tool;
    state_.focusedLeftSlot = QuelboLeftSlot::bottom;
    state_.sidebarVisible = true;
    state_.rightAskedLast = false;
    Q_EMIT changed();
    store_.setString(QuelboToolWindowIDs::rawValue(tool), Key::leftBottomTool);
    // Without this flag restore() would leave the slot empty, even with the tool's name stored.
    store_.setBool(true, Key::leftBottomVisible);
    store_.setBool(true, Key::leftContentVisible);
}

void QuelboLayoutModel::toggleSidebar()
{
    state_.sidebarVisible = !state_.sidebarVisible;
    // Hiding the sidebar leaves the flag alone, since that is not a request for the left side.
    if (state_.sidebarVisible)
        state_.rightAskedLast = false;
    store_.setBool(state_.sidebarVisible, Key::leftContentVisible);
    Q_EMIT changed();
}
