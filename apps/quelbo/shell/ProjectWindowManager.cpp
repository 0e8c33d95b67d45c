#include "ProjectWindowManager.h"

#include "QuelboApplicationController.h"
#include "QuelboProjectLauncherWindow.h"
#include "QuelboWindowRouter.h"
#include "menus/QuelboApplicationCommands.h"
#include "apps/quelbo/preferences/QuelboSettingsWindow.h"

#include "apps/quelbo/editor/web/QuelboACEPagePreload.h"
#include "apps/quelbo/foundation/QuelboAfterStart.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/run/QuelboVisualDebugSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboEditorEngineManager.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/workspace/window/QuelboEditorAreaContent.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"

#include <QApplication>
#include <QDir>

namespace {

// Whether the window of `session` opens on its web editor.
bool opensOnWebEditor(QuelboWorkspaceSession &session)
{
    const QuelboWorkspaceModel &model = session.model();
    QuelboEditorAreaContent::Inputs in;
    in.selectedFileURL = model.editorTabs().selectedFileURL();
    in.viewMode = model.editorTabs().viewMode(in.selectedFileURL);
    in.documentKind = model.documentState().documentKind(in.selectedFileURL);
    in.engine = QuelboEditorEngineManager::shared().selectedEngine();
    return QuelboEditorAreaContent::decide(in).editorPane == QuelboEditorAreaContent::EditorPane::webEditor;
}

} // namespace

ProjectWindowManager::ProjectWindowManager(QuelboApplicationController &delegate, QObject *parent)
    : QObject(parent)
    , delegate_(delegate)
{
    connect(&delegate_, &QuelboApplicationController::activationRequested, this, &ProjectWindowManager::activateApplication);
}

ProjectWindowManager::~ProjectWindowManager()
{
    delegate_.setQuitReview({});
    for (const QPointer<QuelboProjectWindow> &window : std::as_const(windows_))
        delete window.data();
    delete launcher_.data();
}

void ProjectWindowManager::install(bool restoresSession, bool hideLauncher)
{
    QuelboWindowRouter &router = QuelboWindowRouter::shared();
    router.openProjectAction = [this](const QString &folderPath) { openProjectWindow(folderPath); };
    router.openLauncherAction = [this] {
        QuelboProjectLauncherWindow *launcher = ensureLauncher();
        launcher->setWindowOpacity(1.0);
        launcher->show();
        launcher->raise();
        launcher->activateWindow();
    };

    auto &factories = delegate_.surfaces();
    factories.showLauncher = [] { QuelboWindowRouter::shared().showLauncher(); };
    factories.openProjectPanel = [this] { delegate_.openProjectPanel(); };
    factories.openProject = [this](const QUrl &folder) { delegate_.openProject(folder.toLocalFile()); };
    factories.installMenuBar = [delegate = QPointer<QuelboApplicationController>(&delegate_)](QWidget *window, QuelboWorkspaceSession &session) {
        QuelboApplicationCommands::install(window, &session, delegate);
    };
    factories.showApplicationSettings = [this](const std::optional<QString> &section) { delegate_.showSettings(section); };
    // The settings window gets the menu bar of a window without a project.
    QuelboSettingsWindow::setWindowSetUp([delegate = QPointer<QuelboApplicationController>(&delegate_)](QuelboSettingsWindow &window) {
        QuelboApplicationCommands::install(&window, nullptr, delegate);
    });

    delegate_.setQuitReview([this](bool mayAsk, std::function<void(bool)> proceed) {
        reviewUnsavedEdits(mayAsk, true, std::move(proceed));
    });

    // The launcher is made when it is first shown: a start that opens a
    // project does not wait for a window it hides.
    if (!restoresSession)
        return;
    if (!delegate_.restoreOpenProjectsIfNeeded() && !hideLauncher)
        router.showLauncher();
}

QuelboProjectLauncherWindow *ProjectWindowManager::ensureLauncher()
{
    if (!launcher_) {
        launcher_ = new QuelboProjectLauncherWindow(delegate_);
        QuelboApplicationCommands::install(launcher_, nullptr, &delegate_);
        QuelboWindowRouter::shared().launcherWindowResolved(launcher_);
    }
    return launcher_;
}

QuelboProjectWindow *ProjectWindowManager::projectWindow(const QString &folderPath) const
{
    return windows_.value(QDir::cleanPath(folderPath));
}

QList<QuelboProjectWindow *> ProjectWindowManager::projectWindows() const
{
    QList<QuelboProjectWindow *> list;
    for (const QPointer<QuelboProjectWindow> &window : windows_)
        if (window)
            list.append(window);
    return list;
}

QuelboProjectWindow *ProjectWindowManager::openProjectWindow(const QString &folderPath)
{
    const QString key = QDir::cleanPath(folderPath);
    if (QuelboProjectWindow *open = windows_.value(key)) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    QuelboWorkspaceSession::Services services;
    services.model.helperClient = &delegate_.helperClient();
    services.model.makeDebugger = QuelboVisualDebugSession::factory(delegate_.helperClient());
    services.surfaces = delegate_.sharedSurfaces();
    const auto session = std::make_shared<QuelboWorkspaceSession>(QUrl::fromLocalFile(key), services);
    // The first window of a start: its editor page loads while the window's
    // views are made, and the window's web editor takes it.
    if (QuelboAfterStart::isWaiting() && windows_.isEmpty() && opensOnWebEditor(*session))
        QuelboACEPagePreload::start(QuelboChromeColors::isDarkAppearance(QApplication::palette()));
    auto *window = new QuelboProjectWindow(session);
    QuelboACEPagePreload::discard();
    window->setAttribute(Qt::WA_DeleteOnClose);
    QuelboApplicationCommands::install(window, &window->session(), &delegate_);
    windows_.insert(key, window);
    // The workspace model is torn down by the window before the folder
    // leaves the open-projects list.
    connect(window, &QuelboProjectWindow::closed, this, [this, key] {
        windows_.remove(key);
        if (review_ && review_->closeWindows) {
            review_->closedKeys.append(key);
            return;
        }
        delegate_.projectDidClose(key);
        // The last project window gives way to the launcher rather than
        // ending the application.
        if (projectWindows().isEmpty() && !delegate_.isTerminating())
            QuelboWindowRouter::shared().showLauncher();
    });
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void ProjectWindowManager::activateApplication()
{
    QWidget *window = QApplication::activeWindow();
    if (!window) {
        const QList<QuelboProjectWindow *> open = projectWindows();
        if (!open.isEmpty())
            window = open.constLast();
        else if (launcher_ && launcher_->isVisible())
            window = launcher_;
    }
    if (window) {
        window->raise();
        window->activateWindow();
    }
}

QuelboProjectLauncherWindow *ProjectWindowManager::launcher() { return ensureLauncher(); }

void ProjectWindowManager::reviewUnsavedEdits(bool mayAsk, bool closeWindows, std::function<void(bool)> done)
{
    Review review;
    review.generation = ++reviewGeneration_;
    review.mayAsk = mayAsk;
    review.closeWindows = closeWindows;
    review.done = std::move(done);
    // Windows a superseded quit already closed still belong to a quit; whoever
    // waited for the superseded review hears that it did not finish.
    std::function<void(bool)> superseded;
    if (review_) {
        review.closedKeys = review_->closedKeys;
        superseded = std::move(review_->done);
    }
    // The window the user works in answers first.
    QList<QuelboProjectWindow *> open = projectWindows();
    if (auto *active = qobject_cast<QuelboProjectWindow *>(QApplication::activeWindow()); active && open.removeOne(active))
        open.prepend(active);
    for (QuelboProjectWindow *window : open)
        review.left.append(window);
    review_ = std::move(review);
    const quint64 generation = review_->generation;
    if (superseded)
        superseded(false);
    reviewNext(generation);
}

void ProjectWindowManager::reviewNext(quint64 generation)
{
    if (!review_ || review_->generation != generation)
        return;
    while (!review_->left.isEmpty() && !review_->left.constFirst())
        review_->left.removeFirst();
    if (review_->left.isEmpty()) {
        std::function<void(bool)> done = std::move(review_->done);
        review_.reset();
        if (done)
            done(true);
        return;
    }
    QuelboProjectWindow *window = review_->left.takeFirst();
    auto next = [this, generation](bool settled) {
        if (!review_ || review_->generation != generation)
            return;
        if (settled)
            reviewNext(generation);
        else
            stopReview();
    };
    const auto how = review_->mayAsk ? QuelboProjectWindow::UnsavedEdits::ask : QuelboProjectWindow::UnsavedEdits::saveWithoutAsking;
    if (review_->mayAsk) {
        // A question shows on the window it is about.
        window->show();
        window->raise();
        window->activateWindow();
    }
    if (review_->closeWindows)
        window->closeSettlingUnsavedEdits(how, std::move(next));
    else
        window->settleUnsavedEdits(how, std::move(next));
}

void ProjectWindowManager::stopReview()
{
    Review review = std::move(*review_);
    review_.reset();
    // The quit stopped: the windows it closed are closed for good.
    for (const QString &key : std::as_const(review.closedKeys))
        delegate_.projectDidClose(key);
    if (!review.closedKeys.isEmpty() && projectWindows().isEmpty() && !delegate_.isTerminating())
        QuelboWindowRouter::shared().showLauncher();
    if (review.done)
        review.done(false);
}

bool ProjectWindowManager::settleForSessionEnd(bool mayAsk)
{
    // The session manager wants its answer before this returns, and the
    // edits' saves need the event loop: nothing here waits. What only a
    // person can settle (autoSave off) stops the logout and is asked after
    // it, as a quit asks; the rest is saved while the session goes on.
    bool needsAnswer = false;
    for (QuelboProjectWindow *window : projectWindows()) {
        // Kept now: the session may end the process before a save lands.
        window->session().parts().documentSaving.flushRecoveryCopy();
        if (window->session().parts().documentState.isDirty() && !window->session().parts().editorTabs.autoSaveEnabled())
            needsAnswer = true;
    }
    if (mayAsk && needsAnswer) {
        reviewUnsavedEdits(true, false, {});
        return false;
    }
    reviewUnsavedEdits(false, false, {});
    return true;
}
