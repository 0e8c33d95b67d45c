/*
 * Turns requests from a window's views into calls on the factories registered for its session, on
 * the session itself or on application-wide commands. The place makers and session operations test
 * session_ first, because it becomes null once the session is destroyed; a place maker then
 * returns null and an operation does nothing. The application-wide commands look only at their
 * factory, so they still work after the session has gone. Factories are looked up at each call
 * rather than copied out, and nothing that is made is kept here, so asking twice makes two
 * widgets.
 */
#include "QuelboWorkspaceWindowSurfaces.h"

#include "QuelboDetachedPanelView.h"
#include "QuelboHelperRequiredState.h"

#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboProjectOverviewOpener.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceOperations.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceRecoveryModel.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

QuelboWorkspaceWindowParts QuelboWorkspaceWindowParts::fromSession(QuelboWorkspaceSession &session)
{
    // The workspace, execution and services members are references and own nothing; the surfaces
    // object is what can keep a shared session, and with it those references, alive. Each call
    // makes a new surfaces object, so views meant to share one must be handed the same parts
    // instead of calling this again.
    return {session.model(), session.parts(), session.execution(), session.services(), std::make_shared<QuelboWorkspaceWindowSurfaces>(session)};
}

// weak_from_this().lock() gives null rather than throwing when no shared pointer owns the session;
// owner_ is then empty and session_ alone tells whether the session still exists. The comma
// expression calls of(session) first, discards its result and then stores what session.surfaces()
// returns. That pointer must not be null, since the methods below dereference factories_ without
// testing it.
QuelboWorkspaceWindowSurfaces::QuelboWorkspaceWindowSurfaces(QuelboWorkspaceSession &session)
    : session_(&session)
    , owner_(session.weak_from_this().lock())
    , factories_((QuelboWorkspaceSurfaceFactories::of(session), session.surfaces()))
{
}

// ---- Places ------------------------------------------------------------------------

QWidget *QuelboWorkspaceWindowSurfaces::leftPanel(QuelboToolWindowID tool, const QuelboChromeColors &ink, QWidget *parent) const
{
    // value() yields an empty factory for a tool with none registered, and that empty factory goes
    // to make() as it is; only the session is tested here.
    return session_ ? QuelboWorkspaceSurfaceFactories::make(factories_->leftPanels.value(tool), *session_, ink, parent) : nullptr;
}

QWidget *QuelboWorkspaceWindowSurfaces::resultsSurface(QuelboResultsSurface surface, const QuelboChromeColors &ink,
                                                       QuelboToolSurfaceLayout layout, QWidget *parent) const
{
    // value() returns a temporary, which binding it to a const reference keeps alive until the
    // method returns. This factory also takes a layout, so it is called directly and has to be
    // tested for emptiness first: calling an empty std::function throws.
    const auto &factory = factories_->resultsSurfaces.value(surface);
    return session_ && factory ? factory(*session_, ink, layout, parent) : nullptr;
}

QWidget *QuelboWorkspaceWindowSurfaces::assistant(const QuelboChromeColors &ink, QWidget *parent) const
{
    return session_ ? QuelboWorkspaceSurfaceFactories::make(factories_->assistant, *session_, ink, parent) : nullptr;
}

QWidget *QuelboWorkspaceWindowSurfaces::webEditor(const QuelboChromeColors &ink, QWidget *parent) const
{
    return session_ ? QuelboWorkspaceSurfaceFactories::make(factories_->webEditor, *session_, ink, parent) : nullptr;
}

QWidget *QuelboWorkspaceWindowSurfaces::nativeEditor(const QuelboChromeColors &ink, QWidget *parent) const
{
    return session_ ? QuelboWorkspaceSurfaceFactories::make(factories_->nativeEditor, *session_, ink, parent) : nullptr;
}

QWidget *QuelboWorkspaceWindowSurfaces::htmlPreview(const QuelboChromeColors &ink, const QUrl &file, QWidget *parent) const
{
    const auto &factory = factories_->htmlPreview;
    return session_ && factory ? factory(*session_, ink, file, parent) : nullptr;
}

QWidget *QuelboWorkspaceWindowSurfaces::notebookPreview(const QuelboChromeColors &ink, const QUrl &file, QWidget *parent) const
{
    const auto &factory = factories_->notebookPreview;
    return session_ && factory ? factory(*session_, ink, file, parent) : nullptr;
}

QWidget *QuelboWorkspaceWindowSurfaces::workingTreeDiff(const QuelboChromeColors &ink, QWidget *parent) const
{
    return session_ ? QuelboWorkspaceSurfaceFactories::make(factories_->workingTreeDiff, *session_, ink, parent) : nullptr;
}

QWidget *QuelboWorkspaceWindowSurfaces::localHistory(const QuelboChromeColors &ink, QWidget *parent) const
{
    return session_ ? QuelboWorkspaceSurfaceFactories::make(factories_->localHistory, *session_, ink, parent) : nullptr;
}

QWidget *QuelboWorkspaceWindowSurfaces::navigationPalette(const QuelboChromeColors &ink, QuelboNavigationPaletteMode mode,
                                                          QWidget *parent) const
{
    const auto &factory = factories_->navigationPalette;
    return session_ && factory ? factory(*session_, ink, mode, parent) : nullptr;
}

QDialog *QuelboWorkspaceWindowSurfaces::helperOnboarding(const QuelboChromeColors &ink, QWidget *parent) const
{
    const auto &factory = factories_->helperOnboarding;
    return session_ && factory ? factory(*session_, ink, parent) : nullptr;
}

// Answers for the factory alone; projectSettingsView can still return null after a true answer if
// the session has gone, so its result needs its own check.
bool QuelboWorkspaceWindowSurfaces::hasProjectSettingsView() const { return bool(factories_->projectSettingsView); }

QWidget *QuelboWorkspaceWindowSurfaces::projectSettingsView(const QuelboChromeColors &ink, const QuelboProjectSnapshot &snapshot,
                                                            QuelboProjectSettingsSection section,
                                                            const QuelboProjectSettingsDialogActions &actions, QWidget *parent) const
{
    const auto &factory = factories_->projectSettingsView;
    return session_ && factory ? factory(*session_, ink, snapshot, section, actions, parent) : nullptr;
}

QWidget *QuelboWorkspaceWindowSurfaces::helperRequiredState(const QString &title, QWidget *parent) const
{
    if (!session_)
        return nullptr;
    // Each state gets a recovery model of its own and owns it through the unique pointer, while
    // the model is built on this window's session.
    return new QuelboHelperRequiredState({session_->parts().helperStatus, std::make_unique<QuelboWorkspaceRecoveryModel>(*session_)},
                                         title, parent);
}

void QuelboWorkspaceWindowSurfaces::openDetached(QuelboWorkspacePanelID panel)
{
    // The detached panel receives this same surfaces object, so a shared session outlives the
    // project window for as long as the panel holds it. shared_from_this() requires that a shared
    // pointer already owns this object, as fromSession arranges; otherwise it throws
    // std::bad_weak_ptr.
    if (session_)
        QuelboDetachedPanelView::openFor(panel, {session_->model(), session_->parts(), session_->execution(), session_->services(), shared_from_this()});
}

// ---- Session operations ----------------------------------------------------------

QuelboWorkspaceWindowSurfaces::Environment QuelboWorkspaceWindowSurfaces::environment() const
{
    // With no session the result is an empty status and preparing false, so callers need no
    // separate case for it.
    if (!session_)
        return {};
    const auto environment = QuelboWorkspaceOperations::environment(*session_);
    return {environment.status, environment.preparing};
}

void QuelboWorkspaceWindowSurfaces::prepareProjectEnvironment() const
{
    if (session_)
        QuelboWorkspaceOperations::prepareProjectEnvironment(*session_);
}

void QuelboWorkspaceWindowSurfaces::askToTrustProjectFolder() const
{
    if (session_)
        QuelboWorkspaceOperations::askToTrustProjectFolder(*session_);
}

// Depends only on an opener being registered; the session is tested when the overview is actually
// opened.
bool QuelboWorkspaceWindowSurfaces::canOpenProjectOverview() const { return bool(QuelboProjectOverviewOpener::registered()); }

void QuelboWorkspaceWindowSurfaces::openProjectOverview(QWidget *projectWindow) const
{
    if (const auto &open = QuelboProjectOverviewOpener::registered(); open && session_)
        open(*session_, projectWindow);
}

void QuelboWorkspaceWindowSurfaces::activateSession() const
{
    if (!session_)
        return;
    // Both steps run on every call, since nothing here remembers an earlier activation.
    session_->registry().activate(session_.data());
    session_->installApplicationActivationObserver();
}

void QuelboWorkspaceWindowSurfaces::teardownSession() const
{
    // This method leaves session_ and owner_ set, so tearing down is not the same as releasing: a
    // shared session is let go only when the last holder of these surfaces drops them.
    if (session_)
        session_->teardown();
}

void QuelboWorkspaceWindowSurfaces::installMenuBar(QWidget *window) const
{
    if (const auto &install = factories_->installMenuBar; install && session_)
        install(window, *session_);
}

// ---- Application-wide commands ---------------------------------------------------

bool QuelboWorkspaceWindowSurfaces::canShowApplicationSettings() const { return bool(factories_->showApplicationSettings); }

// An absent section is passed on as it is, leaving the choice of what to open to the registered
// command.
void QuelboWorkspaceWindowSurfaces::showApplicationSettings(const std::optional<QString> &section) const
{
    if (const auto &show = factories_->showApplicationSettings)
        show(section);
}

bool QuelboWorkspaceWindowSurfaces::canOpenProjectPanel() const { return bool(factories_->openProjectPanel); }

void QuelboWorkspaceWindowSurfaces::openProjectPanel() const
{
    if (const auto &open = factories_->openProjectPanel)
        open();
}

bool QuelboWorkspaceWindowSurfaces::canShowLauncher() const { return bool(factories_->showLauncher); }

void QuelboWorkspaceWindowSurfaces::showLauncher() const
{
    if (const auto &show = factories_->showLauncher)
        show();
}

void QuelboWorkspaceWindowSurfaces::openProject(const QUrl &project) const
{
    // Unlike the panel, launcher and guide commands, this one has no matching query; without a
    // registered factory the call simply does nothing.
    if (const auto &open = factories_->openProject)
        open(project);
}

bool QuelboWorkspaceWindowSurfaces::canShowGuide() const { return bool(factories_->showGuide); }

void QuelboWorkspaceWindowSurfaces::showGuide() const
{
    if (const auto &show = factories_->showGuide)
        show();
}

bool QuelboWorkspaceWindowSurfaces::canStartHelperInstallerDownload() const { return bool(factories_->startHelperInstallerDownload); }

void QuelboWorkspaceWindowSurfaces::startHelperInstallerDownload() const
{
    if (const auto &start = factories_->startHelperInstallerDownload)
        start();
}
