#pragma once

#include "apps/quelbo/workspace/chrome/model/QuelboResultsSurface.h"
#include "apps/quelbo/workspace/chrome/model/QuelboToolWindowID.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceLayoutModes.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelID.h"

#include <QObject>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

class QuelboWorkspaceWindowStateStore;

// Where a project window shows what: the left column's two slots, the
// dock's surface, the right column, the detached panels and the panel
// sizes. It restores them from the window's stored state when made, keeps
// the store up to date as they change, and announces each change with
// changed(). What a shown panel starts elsewhere (a Git refresh, a
// terminal session, the services' Docker refresh, a preview) it asks of
// the window through its hooks.
// The results dock's height until the user drags it: room for the longest
// action gutter (the debugger's nine buttons) and for the debugger's call
// stack over its variables, a few rows each.
inline constexpr double kDefaultDockHeight = 270;

class QuelboLayoutModel : public QObject {
    Q_OBJECT
public:
    struct State {
        QuelboToolWindowID leftTopTool = QuelboToolWindowID::project;
        std::optional<QuelboToolWindowID> leftBottomTool = QuelboToolWindowID::structure;
        QuelboLeftSlot focusedLeftSlot = QuelboLeftSlot::top;
        bool sidebarVisible = true;
        std::optional<QuelboResultsSurface> resultsSurface;
        QuelboResultsSurface lastResultsSurface = QuelboResultsSurface::run;
        QSet<QuelboWorkspacePanelID> detachedPanels;
        bool aiVisible = true;
        QuelboRightColumnSurface rightColumnSurface = QuelboRightColumnSurface::assistant;
        // The right column was asked for after the left one: in a window too
        // narrow for both, it is the one shown.
        bool rightAskedLast = false;
        double leftColumnWidth = 216;
        double leftSlotSplit = 0; // 0: the top slot takes its share of the column
        double dockHeight = kDefaultDockHeight;
        double aiColumnWidth = 206;
        qint64 treeCollapseToken = 0;
    };

    // What showing a panel starts outside the layout; each may be empty.
    struct Hooks {
        std::function<void()> commitToolShown;
        std::function<void(QuelboResultsSurface)> resultsSurfaceShown;
        std::function<void(QuelboWorkspacePanelID)> panelWindowClosed;
        std::function<void()> servicesShown;
        std::function<void()> previewRequested;
    };

    // `windowID` names the window's detached panels.
    QuelboLayoutModel(QuelboWorkspaceWindowStateStore &store, QUuid windowID, Hooks hooks, QObject *parent = nullptr);

    const State &state() const { return state_; }

    // ---- The left column -------------------------------------------------------
    // A tool of the rail: a second click on the focused bottom tool closes
    // its slot; tools that live elsewhere go to the dock or the right column.
    void selectToolWindow(QuelboToolWindowID tool);
    // The same, but a tool already shown stays shown.
    void showToolWindow(QuelboToolWindowID tool);
    // Shows the tool in the bottom slot, focused.
    void showInBottomSlot(QuelboToolWindowID tool);
    void focusLeftSlot(QuelboLeftSlot slot);
    void toggleSidebar();
    // Folds every folder of the project tree.
    void collapseProjectTree();

    // ---- The dock and the right column -------------------------------------------
    void showResultsSurface(QuelboResultsSurface surface);
    // Brings the surface's panel back from a detached window, then shows it.
    void dockPanel(QuelboResultsSurface surface);
    // Hides the dock and remembers that it is hidden.
    void minimizeResultsSurface();
    void showRightColumn(QuelboRightColumnSurface surface);
    void toggleRightColumn(QuelboRightColumnSurface surface);

    // ---- Panels ---------------------------------------------------------------------
    void closePanel(QuelboWorkspacePanelID panel);
    void detachPanel(QuelboWorkspacePanelID panel);
    void panelWindowDidClose(QuelboWorkspacePanelID panel);
    // Shown again in every window's toolbar, docked and shown in this one.
    void revealPanel(QuelboWorkspacePanelID panel);
    void removePanelFromToolbar(QuelboWorkspacePanelID panel);

    // ---- Sizes ---------------------------------------------------------------------
    void setPanelSizes(double leftColumnWidth, double leftSlotSplit, double dockHeight, double aiColumnWidth);
    void savePanelSizes();

Q_SIGNALS:
    void changed();

private:
    void restore();
    void persistResultsSurface();
    void redock(QuelboWorkspacePanelID panel);
    void bringPanelBack(QuelboWorkspacePanelID panel);
    void routeToolWindow(QuelboToolWindowID tool, bool revealing);
    void showInTopSlot(QuelboToolWindowID tool);

    QuelboWorkspaceWindowStateStore &store_;
    QUuid windowID_;
    Hooks hooks_;
    State state_;
};
