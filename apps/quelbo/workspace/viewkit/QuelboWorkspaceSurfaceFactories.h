#pragma once

#include "apps/quelbo/project/QuelboProjectSettingsTypes.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/chrome/model/QuelboResultsSurface.h"
#include "apps/quelbo/workspace/chrome/model/QuelboToolWindowID.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceLayoutModes.h"
#include "apps/quelbo/workspace/model/QuelboNavigationPaletteMode.h"

#include <QHash>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QuelboHelperUpdates;
class QWidget;
class QuelboWorkspaceSession;
struct QuelboProjectSnapshot;

// What the project settings view asks of the window it is shown in. Reading
// the Helper status, preparing the environment and saving are the model's
// own operations, which the view calls on the model it is given.
struct QuelboProjectSettingsDialogActions {
    std::function<void()> openProject;        // closes the sheet, forgets the snapshot, shows the launcher
    std::function<void()> openHelperDownload; // starts the Helper installer download; the sheet stays
    std::function<void()> cancel;             // closes the sheet and forgets the snapshot
};

// The places of the project window that other parts of the application
// fill: panels, dock surfaces, the editors and previews, the palette, the
// sheets, and the application-wide commands the window only asks for. The
// application controller owns one, each part registers its entries into it
// once at start-up, and every project window's session is handed it; a
// place without an entry stays empty and a command without one is not
// offered. Main thread only.
class QuelboWorkspaceSurfaceFactories {
public:
    using Factory = std::function<QWidget *(QuelboWorkspaceSession &, const QuelboChromeColors &, QWidget *parent)>;
    using FileFactory = std::function<QWidget *(QuelboWorkspaceSession &, const QuelboChromeColors &, const QUrl &, QWidget *parent)>;
    using SurfaceFactory =
        std::function<QWidget *(QuelboWorkspaceSession &, const QuelboChromeColors &, QuelboToolSurfaceLayout, QWidget *parent)>;
    using PaletteFactory =
        std::function<QWidget *(QuelboWorkspaceSession &, const QuelboChromeColors &, QuelboNavigationPaletteMode, QWidget *parent)>;
    using DialogFactory = std::function<QDialog *(QuelboWorkspaceSession &, const QuelboChromeColors &, QWidget *parent)>;
    using ProjectSettingsViewFactory =
        std::function<QWidget *(QuelboWorkspaceSession &, const QuelboChromeColors &, const QuelboProjectSnapshot &,
                                QuelboProjectSettingsSection, const QuelboProjectSettingsDialogActions &, QWidget *parent)>;

    // With the parts that exist already in their places: the editors and previews.
    QuelboWorkspaceSurfaceFactories();
    // The places of the session's window: those it was handed, else (a
    // window made without the application, as in a test) its own, with the
    // editors only.
    static QuelboWorkspaceSurfaceFactories &of(QuelboWorkspaceSession &session);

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
    // The Helper set-up sheet, and the settings view inside the project
    // settings sheet, built from the snapshot the sheet has read.
    DialogFactory helperOnboarding;
    ProjectSettingsViewFactory projectSettingsView;


    // Application-wide commands.
    std::function<void()> showLauncher;
    std::function<void()> openProjectPanel;
    std::function<void(const QUrl &)> openProject;
    // At the section of that raw value ("editor"), or at the one it shows.
    std::function<void(const std::optional<QString> &section)> showApplicationSettings;
    std::function<void()> showFeedback;
    std::function<void()> showGuide;
    std::function<void()> startHelperInstallerDownload;
    // The application's Helper installer download and update coordinator,
    // for the sheets that offer them; it outlives the factories.
    QuelboHelperUpdates *helperUpdates = nullptr;
    // Gives a window of the workspace other than the project window (a
    // detached panel) the application's menu bar, acting on its session.
    std::function<void(QWidget *window, QuelboWorkspaceSession &)> installMenuBar;

    // The registered view, or none.
    static QWidget *make(const Factory &factory, QuelboWorkspaceSession &session, const QuelboChromeColors &ink, QWidget *parent);
};
