#pragma once

#include "apps/quelbo/workspace/chrome/QuelboInk.h"
#include "apps/quelbo/workspace/chrome/QuelboResultsSurface.h"
#include "apps/quelbo/workspace/chrome/QuelboToolWindowID.h"
#include "apps/quelbo/workspace/chrome/QuelboWorkspaceLayoutModes.h"
#include "apps/quelbo/workspace/model/QuelboNavigationPaletteMode.h"

#include <QHash>
#include <QUrl>

#include <functional>

class QDialog;
class QWidget;
class QuelboNativeWorkspaceModel;
class QuelboWorkspaceExecution;
class QuelboWorkspaceServicesModel;

// The places of the project window that other parts of the application
// fill: panels, dock surfaces, the editors and previews, the palette, the
// sheets, and the application-wide commands the window only asks for. Each
// part registers its entry once at start-up; a place without one stays
// empty and a command without one is not offered. Main thread only.
class QuelboWorkspaceSurfaceFactories {
public:
    using Factory = std::function<QWidget *(QuelboNativeWorkspaceModel &, const QuelboInk &, QWidget *parent)>;
    using FileFactory = std::function<QWidget *(QuelboNativeWorkspaceModel &, const QuelboInk &, const QUrl &, QWidget *parent)>;
    using SurfaceFactory =
        std::function<QWidget *(QuelboNativeWorkspaceModel &, const QuelboInk &, QuelboToolSurfaceLayout, QWidget *parent)>;
    using PaletteFactory =
        std::function<QWidget *(QuelboNativeWorkspaceModel &, const QuelboInk &, QuelboNavigationPaletteMode, QWidget *parent)>;
    using SheetFactory = std::function<QDialog *(QuelboNativeWorkspaceModel &, const QuelboInk &, QWidget *parent)>;

    static QuelboWorkspaceSurfaceFactories &shared();
    // With the parts that exist already in their places.
    QuelboWorkspaceSurfaceFactories();

    // Left column tool windows (project, search, commit, learn, structure, bookmarks).
    QHash<QuelboToolWindowID, Factory> leftPanels;
    // Results surfaces, in the dock (horizontal) or the right column (vertical).
    QHash<QuelboResultsSurface, SurfaceFactory> resultsSurfaces;
    // The assistant of the right column.
    Factory assistant;
    // The editors of a text file and the previews.
    Factory webEditor;
    Factory nativeEditor;
    FileFactory htmlPreview;
    FileFactory notebookPreview;
    // The comparison panes of the editor card.
    Factory workingTreeDiff;
    Factory localHistory;
    PaletteFactory navigationPalette;
    // The Helper set-up and project settings sheets.
    SheetFactory helperOnboarding;
    SheetFactory projectSettings;

    // The run orchestration and the environment and services side of a window's model.
    std::function<QuelboWorkspaceExecution *(QuelboNativeWorkspaceModel &)> execution;
    std::function<QuelboWorkspaceServicesModel *(QuelboNativeWorkspaceModel &)> services;

    // Application-wide commands.
    std::function<void()> showLauncher;
    std::function<void()> openProjectPanel;
    std::function<void(const QUrl &)> openProject;
    std::function<void()> showApplicationSettings;
    std::function<void()> showFeedback;
    std::function<void()> showGuide;

    // The registered view, or none.
    static QWidget *make(const Factory &factory, QuelboNativeWorkspaceModel &model, const QuelboInk &ink, QWidget *parent);
};
