#pragma once

#include "apps/quelbo/project/QuelboProjectSettingsTypes.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/chrome/model/QuelboResultsSurface.h"
#include "apps/quelbo/workspace/chrome/model/QuelboToolWindowID.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceLayoutModes.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelID.h"
#include "apps/quelbo/workspace/model/QuelboNavigationPaletteMode.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModelParts.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QDialog;
class QWidget;
class QuelboRunController;
class QuelboServicesController;
class QuelboWorkspaceModel;
class QuelboWorkspaceSession;
class QuelboWorkspaceSurfaceFactories;
class QuelboWorkspaceWindowSurfaces;
struct QuelboProjectSettingsDialogActions;
struct QuelboProjectSnapshot;

// What a project window is composed of: its three models, the workspace
// model's sub-models, and the maker of the places other parts of the
// application fill. The root view, the centre area and a detached panel
// take it whole and hand each child only the models it shows.
struct QuelboWorkspaceWindowParts {
    QuelboWorkspaceModel &workspace;
    QuelboWorkspaceModelParts workspaceParts;
    QuelboRunController &execution;
    QuelboServicesController &services;
    std::shared_ptr<QuelboWorkspaceWindowSurfaces> surfaces;

    // The parts of that session's window; while anything holds them, a
    // session owned by a shared pointer stays alive.
    static QuelboWorkspaceWindowParts fromSession(QuelboWorkspaceSession &session);
};

// The places of one project window that other parts of the application
// fill (panels, results surfaces, editors, previews, the palette, sheets),
// made from the registered factories for this window's session, and the
// application-wide commands the window's controls ask for. A view is
// handed this instead of the session: it can make what it hosts, not reach
// the models of its neighbours. A place without a registered factory stays
// empty and a command without one is not offered. Main thread only.
class QuelboWorkspaceWindowSurfaces : public std::enable_shared_from_this<QuelboWorkspaceWindowSurfaces> {
public:
    explicit QuelboWorkspaceWindowSurfaces(QuelboWorkspaceSession &session);

    // ---- Places --------------------------------------------------------------
    QWidget *leftPanel(QuelboToolWindowID tool, const QuelboChromeColors &ink, QWidget *parent) const;
    QWidget *resultsSurface(QuelboResultsSurface surface, const QuelboChromeColors &ink, QuelboToolSurfaceLayout layout,
                            QWidget *parent) const;
    QWidget *assistant(const QuelboChromeColors &ink, QWidget *parent) const;
    QWidget *webEditor(const QuelboChromeColors &ink, QWidget *parent) const;
    QWidget *nativeEditor(const QuelboChromeColors &ink, QWidget *parent) const;
    QWidget *htmlPreview(const QuelboChromeColors &ink, const QUrl &file, QWidget *parent) const;
    QWidget *notebookPreview(const QuelboChromeColors &ink, const QUrl &file, QWidget *parent) const;
    QWidget *workingTreeDiff(const QuelboChromeColors &ink, QWidget *parent) const;
    QWidget *localHistory(const QuelboChromeColors &ink, QWidget *parent) const;
    QWidget *navigationPalette(const QuelboChromeColors &ink, QuelboNavigationPaletteMode mode, QWidget *parent) const;
    QDialog *helperOnboarding(const QuelboChromeColors &ink, QWidget *parent) const;
    bool hasProjectSettingsView() const;
    // The places themselves, for a view that only asks which of them are filled.
    const QuelboWorkspaceSurfaceFactories &factories() const { return *factories_; }
    QWidget *projectSettingsView(const QuelboChromeColors &ink, const QuelboProjectSnapshot &snapshot,
                                 QuelboProjectSettingsSection section, const QuelboProjectSettingsDialogActions &actions,
                                 QWidget *parent) const;
    // The state shown in place of a surface that needs the Helper.
    QWidget *helperRequiredState(const QString &title, QWidget *parent) const;
    // Shows the panel in a window of its own, or brings its open one forward.
    void openDetached(QuelboWorkspacePanelID panel);

    // ---- Session operations --------------------------------------------------
    struct Environment {
        QString status;
        bool preparing = false;
    };
    Environment environment() const;
    void prepareProjectEnvironment() const;
    void askToTrustProjectFolder() const;
    bool canOpenProjectOverview() const;
    void openProjectOverview(QWidget *projectWindow) const;
    // The window became the key window: its session becomes the registry's
    // active one and hears the application's activation from now on.
    void activateSession() const;
    // The window goes: its session leaves the registry and stops its runs.
    void teardownSession() const;
    // Gives a window of the workspace other than the project window the
    // application's menu bar, acting on this window's session.
    void installMenuBar(QWidget *window) const;

    // ---- Application-wide commands ------------------------------------------
    bool canShowApplicationSettings() const;
    void showApplicationSettings(const std::optional<QString> &section = std::nullopt) const;
    bool canOpenProjectPanel() const;
    void openProjectPanel() const;
    bool canShowLauncher() const;
    void showLauncher() const;
    void openProject(const QUrl &project) const;
    bool canShowGuide() const;
    void showGuide() const;
    bool canStartHelperInstallerDownload() const;
    void startHelperInstallerDownload() const;

private:
    QPointer<QuelboWorkspaceSession> session_;
    // Held when the session is shared, so a window of the workspace keeps it.
    std::shared_ptr<QuelboWorkspaceSession> owner_;
    // The places the session's window was handed (see QuelboWorkspaceSurfaceFactories::of).
    std::shared_ptr<QuelboWorkspaceSurfaceFactories> factories_;
};
