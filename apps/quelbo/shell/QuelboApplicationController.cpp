/*
 * Turns menu commands, command-line arguments, links and files into open projects, settings pages
 * and tool windows. Projects open through openProject, which checks the folder, records it in the
 * recent and open lists, activates it and then calls the action set on the window router. A
 * window's workspace session may appear only later, so opening a file and following a link look it
 * up repeatedly on a timer until their attempts run out. The list of open projects lives in the
 * settings: opening adds to it, closing removes from it unless the application is terminating, and
 * the next start restores from it.
 */
#include "QuelboApplicationController.h"

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

#include "QuelboIntentCommand.h"
#include "apps/quelbo/foundation/QuelboAfterStart.h"
#include "QuelboWindowRouter.h"
#include "QuelboUpdaterController.h"
#include "QuelboFeedbackWindow.h"
#include "QuelboDesktopWidgetState.h"

#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "apps/quelbo/preferences/QuelboSettingsWindow.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/workspace/chrome/model/QuelboResultsSurface.h"
#include "apps/quelbo/workspace/chrome/model/QuelboToolWindowID.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceOperations.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/shell/QuelboShellLogging.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrlQuery>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The first controller made registers itself here and its destructor clears the pointer, so
// shared() is null before and after that instance's life. A second controller does not replace the
// first.
QuelboApplicationController *sharedDelegate = nullptr;

// Diagnostics of URL handling go to standard output, not the log.
void trace(const QString &line)
{
    std::fputs(("[AppDelegate] " + line + "\n").toUtf8().constData(), stdout);
    // Standard output is buffered in blocks when it goes to a file or pipe, so without the flush a
    // line could show up long after the event it describes.
    std::fflush(stdout);
}

// Gives an absolute path without "." or ".." parts or a trailing slash: in /home/u, "a/../b/"
// becomes /home/u/b. The cleaning works on the text alone and resolves no symbolic links. Path
// comparisons further down rely on this form, because they compare strings.
QString standardized(const QString &path) { return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path)); }

// The path is cleaned first because QFileInfo gives an empty file name for "/a/b/"; cleaned to
// "/a/b" it gives "b".
QString lastComponent(const QString &path) { return QFileInfo(QDir::cleanPath(path)).fileName(); }

// Setting the package folder comes first because it is the step whose failure is reported. When it
// fails, the active project, the MCP state and the widget are left as they were.
std::expected<void, QString> activateStandardProject(const QString &folderPath, QuelboDesktopWidgetState &widgetState)
{
    if (auto packages = QuelboAppFolders::setProjectPackageFolder(QUrl::fromLocalFile(folderPath)); !packages)
        return std::unexpected(appFoldersErrorMessage(packages.error()));
    QuelboProjectStore::shared().setActiveProject(folderPath);
    QuelboAppFolders::writeMCPState(QUrl::fromLocalFile(folderPath), std::nullopt);
    widgetState.publish(lastComponent(folderPath));
    return {};
}

// A launcher that is shown but fully transparent counts as not visible, so no dialog is attached
// to a window the user cannot see. The result is null in that case, and a dialog given a null
// parent stands on its own.
QWidget *visibleLauncher(QuelboWindowRouter &router)
{
    QWidget *launcher = router.launcherWindow;
    return launcher && launcher->isVisible() && launcher->windowOpacity() > 0 ? launcher : nullptr;
}

// Where a question about a link stands: over the launcher, else over the
// window the user was working in.
QWidget *linkQuestionParent(QuelboWindowRouter &router)
{
    if (QWidget *launcher = visibleLauncher(router))
        return launcher;
    return QApplication::activeWindow();
}

} // namespace

// Services the caller supplied are kept, and the empty ones get the application's shared instances
// or a standard dialog. The order matters: the default callbacks further down copy the router
// pointer when they are made, so the router must be filled in before them. The service pointers
// are not owned, and the destructor leaves them alone.
QuelboApplicationController::QuelboApplicationController(QuelboApplicationServices services, QObject *parent)
    : QObject(parent)
    , services_(std::move(services))
    , surfaces_(std::make_shared<QuelboWorkspaceSurfaceFactories>())
{
    if (!services_.defaults)
        services_.defaults = &QuelboSettingsStore::standard();
    if (!services_.recentProjects)
        services_.recentProjects = &QuelboRecentProjectStore::shared();
    if (!services_.router)
        services_.router = &QuelboWindowRouter::shared();
    if (!services_.registry)
        services_.registry = &QuelboWorkspaceRegistry::shared();
    if (!services_.updater)
        services_.updater = &QuelboUpdaterController::shared();
    // The Helper client has no shared instance to fall back on, and helperClient() is used for
    // each project window, so a missing one ends the process here and not at the first window.
    if (!services_.helperClient)
        qFatal("The application's delegate was made without a Helper client.");
    if (!services_.showProductFeedback)
        services_.showProductFeedback = [] { QuelboFeedbackWindow::show(nullptr); };
    if (!services_.showSettings)
        services_.showSettings = [](const std::optional<QString> &section) {
            QuelboSettingsWindow::shared().present();
            if (section)
                QuelboSettingsWindow::requestSection(*section);
        };
    // Needs the updater chosen just above. The signal is passed on as the controller's own, so
    // menus can listen here without knowing the updater.
    connect(services_.updater, &QuelboUpdaterController::canCheckForUpdatesChanged, this,
            &QuelboApplicationController::canCheckForUpdatesChanged);
    if (!services_.runIntent)
        services_.runIntent = [this](const QString &name, const QStringList &arguments, const QString &workingDirectory,
                                     QuelboIntentReply reply) {
            QuelboAppIntentEnvironment environment;
            environment.registry = services_.registry;
            environment.entities.recentProjects = services_.recentProjects;
            // The intent runs asynchronously and may ask for the delegate after this controller is
            // gone; the QPointer then yields null and not a dangling pointer.
            environment.delegate = [self = QPointer<QuelboApplicationController>(this)] { return self.data(); };
            QuelboFuture::then(QuelboIntentCommand::run(name, arguments, workingDirectory, environment), this,
                               [reply](const QuelboAppIntentResult &result) {
                                   // The result holds either the answer text or an error. Both
                                   // reach the reply as text, and the flag tells them apart.
                                   if (result)
                                       reply(true, *result);
                                   else
                                       reply(false, quelboAppIntentFailureDescription(result.error()));
                               });
        };
    if (!services_.activateProject)
        services_.activateProject = [this](const QString &folderPath) {
            return activateStandardProject(folderPath, widgetState_);
        };
    if (!services_.confirmOpenLinkedProject)
        services_.confirmOpenLinkedProject = [router = services_.router](const QString &path) {
            const auto box = linkedProjectQuestion(path, linkQuestionParent(*router));
            box->exec();
            // Only the button with the accept role, Open, counts as consent. Escape and closing
            // the box count as Cancel, so they give false.
            return box->buttonRole(box->clickedButton()) == QMessageBox::AcceptRole;
        };
    if (!services_.refuseLinkedProject)
        services_.refuseLinkedProject = [router = services_.router](const QString &path, const QString &reason) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Quelbo"),
                            QStringLiteral("Quelbo can't open “%1” as a project.").arg(path), QMessageBox::Ok,
                            linkQuestionParent(*router));
            box.setInformativeText(reason);
            box.exec();
        };
    // This box has no parent and names only the file, since no project folder was found that it
    // could speak of.
    if (!services_.showFolderPermissionAlert)
        services_.showFolderPermissionAlert = [](const QString &fileName) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Quelbo"),
                            QStringLiteral("Quelbo could not open ") + fileName, QMessageBox::Ok);
            box.setInformativeText(QStringLiteral("A project is a folder, and Quelbo needs your permission to read the one "
                                                  "that holds this file. Choose File > Open Project… to grant it."));
            box.exec();
        };
    if (!services_.showProjectRefusal)
        services_.showProjectRefusal = [router = services_.router](const QString &path, const QString &reason) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Quelbo"),
                            QStringLiteral("Quelbo could not open \u201C%1\u201D as a project.").arg(path), QMessageBox::Ok,
                            visibleLauncher(*router));
            box.setInformativeText(reason);
            box.exec();
        };
    if (!sharedDelegate)
        sharedDelegate = this;
}

QuelboApplicationController::~QuelboApplicationController()
{
    // Only the registered controller clears the pointer; destroying a second one must not take the
    // first away from shared().
    if (sharedDelegate == this)
        sharedDelegate = nullptr;
}

QuelboApplicationController *QuelboApplicationController::shared() { return sharedDelegate; }

// Only builds the question. The caller runs it and reads the answer from the role of the clicked
// button.
std::unique_ptr<QMessageBox> QuelboApplicationController::linkedProjectQuestion(const QString &projectPath, QWidget *parent)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Quelbo"),
                                             QStringLiteral("Open “%1” as a project?").arg(projectPath), QMessageBox::NoButton,
                                             parent);
    box->setInformativeText(QStringLiteral("A link asks to open this folder, which you have not opened in Quelbo before."));
    box->addButton(QStringLiteral("Open"), QMessageBox::AcceptRole);
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    // A link comes from outside: only a deliberate click opens the folder.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    return box;
}

// An empty result means the link may go on. This checks only that the path is a folder, before the
// user is asked anything; ownership and write permission are checked later by
// projectFolderRefusal, when openProject runs. Symbolic links are followed, so a link to a folder
// passes and a broken link counts as nothing there.
std::optional<QString> QuelboApplicationController::linkedProjectRefusal(const QString &projectPath)
{
    const QFileInfo info(projectPath);
    if (info.isDir())
        return std::nullopt;
    if (!info.exists())
        return QStringLiteral("Nothing is there.");
    return QStringLiteral("It is not a folder, and a project is a folder.");
}

// ---- Application commands of the menus ------------------------------------------

void QuelboApplicationController::showProductFeedback() { services_.showProductFeedback(); }

bool QuelboApplicationController::canCheckForUpdates() const { return services_.updater->canCheckForUpdates(); }

void QuelboApplicationController::checkForUpdates() { services_.updater->checkForUpdates(); }

void QuelboApplicationController::showSettings(const std::optional<QString> &section)
{
    if (services_.showSettings)
        services_.showSettings(section);
}

// ---- Opening and restoring projects -----------------------------------------

QStringList QuelboApplicationController::openProjectBookmarkIDs() const
{
    // A missing setting, or one that is not an array, reads as an empty list, and entries that are
    // not strings are skipped. Callers that must tell "no list yet" from "empty list" look at the
    // raw value themselves.
    QStringList ids;
    for (const QJsonValue value : services_.defaults->value(openProjectBookmarkIDsKey).toArray())
        if (value.isString())
            ids.append(value.toString());
    return ids;
}

void QuelboApplicationController::writeOpenProjectBookmarkIDs(const QStringList &ids)
{
    services_.defaults->setValue(openProjectBookmarkIDsKey, QJsonArray::fromStringList(ids));
}

// Returns the reason for refusing, or nothing when the folder will do. Owning it or being able to
// write to it is enough: a folder of the user's own with mode 0555 passes, and so does one of
// another user that the group may write to. An ordinary user is refused /usr, which fails both
// tests. AT_EACCESS makes the write test use the effective user, the same one geteuid() names.
std::optional<QString> QuelboApplicationController::projectFolderRefusal(const QString &folderPath)
{
    const QFileInfo info(folderPath);
    if (!info.exists())
        return QStringLiteral("Nothing is there any more.");
    if (!info.isDir())
        return QStringLiteral("A project is a folder, and this is not one.");
    // Quelbo keeps a project's settings and saves its files there: a folder
    // of the system's, which the user neither owns nor may change, is not one.
    if (info.ownerId() != ::geteuid()
        && ::faccessat(AT_FDCWD, QFile::encodeName(info.absoluteFilePath()).constData(), W_OK, AT_EACCESS) != 0)
        return QStringLiteral("A project is a folder you own or may change, and this one belongs to someone else.");
    return std::nullopt;
}

// The folder is checked before anything is recorded, so a refused path reaches neither the recent
// list nor the open list. With fileToOpen, the file is opened once the project's session can be
// found.
void QuelboApplicationController::openProject(const QString &folderPath, const std::optional<QString> &fileToOpen)
{
    const QString path = standardized(folderPath);
    if (const auto refusal = projectFolderRefusal(path)) {
        ALog(quelboShellLog()).error(QStringLiteral("[Project] Not opened as a project: ") + path + QStringLiteral(": ") + *refusal);
        services_.showProjectRefusal(path, *refusal);
        return;
    }
    const QString id = services_.recentProjects->noteOpened(path);
    QStringList open = openProjectBookmarkIDs();
    // Removing before appending keeps each project in the list once and moves it to the end: with
    // [a, b, c], opening a gives [b, c, a].
    open.removeAll(id);
    open.append(id);
    writeOpenProjectBookmarkIDs(open);
    // A failed activation is logged and does not stop the opening: the window still comes up, with
    // the project already in the open list.
    if (auto activated = activateProject(path); !activated)
        ALog(quelboShellLog()).error(QStringLiteral("[Project] Failed to activate project: ") + activated.error());
    QuelboWindowRouter &router = *services_.router;
    // The action is empty until a window manager has installed it; the project is then recorded
    // and activated without a window.
    if (router.openProjectAction)
        router.openProjectAction(path);
    router.hideLauncher();
    if (fileToOpen)
        openFile(standardized(*fileToOpen), path, openFileAttempts);
}

std::expected<void, QString> QuelboApplicationController::activateProject(const QString &folderPath)
{
    return services_.activateProject(folderPath);
}

// Looks for the project's session now and, while there is none, again after each interval. With
// attemptsLeft at 2 that makes three lookups, after which the request is dropped silently. The
// timer is bound to this object, so destroying the controller cancels a pending try.
void QuelboApplicationController::openFile(const QString &filePath, const QString &projectPath, int attemptsLeft)
{
    if (QuelboWorkspaceSession *session = workspaceFor(projectPath)) {
        session->parts().editorTabs.openFile(QUrl::fromLocalFile(filePath));
        return;
    }
    if (attemptsLeft < 1)
        return;
    QTimer::singleShot(retryIntervalMs, this,
                       [this, filePath, projectPath, attemptsLeft] { openFile(filePath, projectPath, attemptsLeft - 1); });
}

// Without a path the active workspace is returned. With one, only the session's side is cleaned
// before comparing, so the caller must pass a standardized path: "/a/b/" would never match a
// session at /a/b.
QuelboWorkspaceSession *QuelboApplicationController::workspaceFor(const std::optional<QString> &projectPath) const
{
    if (!projectPath)
        return services_.registry->activeWorkspace();
    for (QuelboWorkspaceSession *session : services_.registry->liveWorkspaces())
        if (QDir::cleanPath(session->model().projectURL().toLocalFile()) == *projectPath)
            return session;
    return nullptr;
}

// Reads only the settings and opens nothing. Once the list exists it decides alone, even when
// empty: a user who closed every project must not get the single project of the older setting
// back.
bool QuelboApplicationController::hasProjectsToRestore() const
{
    const QJsonValue list = services_.defaults->value(openProjectBookmarkIDsKey);
    if (list.isArray())
        return !list.toArray().isEmpty();
    return services_.defaults->value(projectPackageFolderBookmarkIDKey).isString();
}

QList<QuelboRecentProject> QuelboApplicationController::projectsToRestore()
{
    // Follows the same precedence as hasProjectsToRestore: the older folder is used only when no
    // list was ever written.
    if (services_.defaults->value(openProjectBookmarkIDsKey).isArray())
        return services_.recentProjects->projects(openProjectBookmarkIDs());
    // The one project of older versions, kept as the project package folder.
    if (!QuelboAppFolders::projectPackageFolderURL)
        return {};
    const QString folder = QDir::cleanPath(QuelboAppFolders::projectPackageFolderURL->toLocalFile());
    // The older folder has to be noted as opened first, because projects() looks entries up by
    // bookmark ID.
    const QString id = services_.recentProjects->noteOpened(folder);
    return services_.recentProjects->projects({id});
}

// Restores at most once per run; later calls return the first answer and open nothing.
bool QuelboApplicationController::restoreOpenProjectsIfNeeded()
{
    if (didRestoreProjectsOnLaunch_)
        return restoredProjectsOnLaunch_;
    // Set before any project opens, so a call that arrives while the windows are being made does
    // not start a second restore.
    didRestoreProjectsOnLaunch_ = true;
    const QList<QuelboRecentProject> projects = projectsToRestore();
    restoredProjectsOnLaunch_ = !projects.isEmpty();
    QStringList ids;
    for (const QuelboRecentProject &project : projects)
        ids.append(project.bookmarkID);
    // The list is cut down to the projects that were found before they open. Each openProject then
    // moves its own ID to the end, so the order survives: from [a, b], opening a gives [b, a] and
    // opening b gives [a, b] again.
    writeOpenProjectBookmarkIDs(ids);
    for (const QuelboRecentProject &project : projects)
        openProject(project.url);
    return restoredProjectsOnLaunch_;
}

// Takes the project off the open list. While terminating it must not, since the windows close one
// after another then and the next start would find nothing to restore.
void QuelboApplicationController::projectDidClose(const QString &folderPath)
{
    if (isTerminating_)
        return;
    std::optional<QString> id;
    {
        // The lock covers only the bookmark lookup and is released at the end of this block,
        // before the settings are read and written.
        QuelboFolderBookmarks &store = QuelboFolderBookmarks::shared();
        QMutexLocker guard(&store.lock());
        id = store.bookmarkID(QUrl::fromLocalFile(standardized(folderPath)));
    }
    // A folder without a bookmark cannot be in the list, which holds bookmark IDs.
    if (!id)
        return;
    QStringList open = openProjectBookmarkIDs();
    open.removeAll(*id);
    writeOpenProjectBookmarkIDs(open);
}

// A supplied chooseFolder replaces the dialog and answers at once, with an empty string for a
// cancelled choice.
void QuelboApplicationController::openProjectPanel()
{
    if (services_.chooseFolder) {
        const QString chosen = services_.chooseFolder(QStringLiteral("Open Project"), QString(), QString());
        if (!chosen.isEmpty())
            openProject(chosen);
        return;
    }
    // On the launcher while it shows, free-standing otherwise; never blocking.
    auto *dialog = new QFileDialog(visibleLauncher(*services_.router), QStringLiteral("Open Project"));
    // Nothing keeps a pointer to the dialog after this call, so it has to delete itself once
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Open"));
    if (dialog->parentWidget())
        dialog->setWindowModality(Qt::WindowModal);
    QPointer<QuelboApplicationController> self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString &folder) {
        if (self && !folder.isEmpty())
            self->openProject(folder);
    });
    // Returns at once. The choice arrives later through fileSelected, and a cancelled dialog sends
    // no such signal, so nothing opens.
    dialog->open();
}

// ---- Links, files and folders -------------------------------------------------

QuelboApplicationController::ParsedArguments QuelboApplicationController::parseArguments(const QStringList &arguments, const QString &workingDirectory)
{
    // Reads the arguments from left to right. In /home/u, "-x src --intent run a -b" gives the URL
    // of /home/u/src, the intent "run" and the intent arguments "a" and "-b"; "-x" is skipped.
    ParsedArguments parsed;
    // Relative paths belong to the directory the command was given in, which need not be this
    // process's own; that one serves only when none is passed.
    const QDir base(workingDirectory.isEmpty() ? QDir::currentPath() : workingDirectory);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // The word after --intent is the intent's name and the rest belongs to it, dashes
        // included, so the loop ends here. With --intent as the last word no intent is set.
        if (argument == QStringLiteral("--intent")) {
            if (i + 1 < arguments.size()) {
                parsed.intent = arguments.at(i + 1);
                parsed.intentArguments = arguments.mid(i + 2);
            }
            break;
        }
        // An option is skipped on its own, so a word after it is still taken as a path. A file
        // whose name starts with a dash has to be written as "./-name".
        if (argument.startsWith(u'-'))
            continue;
        // Only these two prefixes make an argument a URL. Any other text is a path, so a file
        // named "notes:1.txt" can still be opened.
        if (argument.startsWith(QStringLiteral("quelbo:"), Qt::CaseInsensitive)
            || argument.startsWith(QStringLiteral("file://"), Qt::CaseInsensitive))
            parsed.urls.append(QUrl(argument, QUrl::StrictMode));
        else
            parsed.urls.append(QUrl::fromLocalFile(QDir::cleanPath(base.absoluteFilePath(argument))));
    }
    return parsed;
}

void QuelboApplicationController::handleArguments(const QStringList &arguments, const QString &workingDirectory,
                                  QuelboIntentReply intentReply)
{
    const ParsedArguments parsed = parseArguments(arguments, workingDirectory);
    // Paths and links go before the intent, so the projects they name have been requested by the
    // time the intent runs.
    if (!parsed.urls.isEmpty())
        openURLs(parsed.urls);
    if (!parsed.intent)
        return;
    // An intent is the user acting: what a window in use needs starts.
    QuelboAfterStart::used();
    Q_EMIT activationRequested();
    // Without a caller waiting for the answer, it is printed to this process's own streams.
    if (!intentReply)
        intentReply = printIntentAnswer;
    services_.runIntent(*parsed.intent, parsed.intentArguments, workingDirectory, std::move(intentReply));
}

// A success goes to standard output as it is, a failure to standard error with the program's name
// in front, so a script can read the answer without picking up error text.
void QuelboApplicationController::printIntentAnswer(bool succeeded, const QString &text)
{
    std::FILE *stream = succeeded ? stdout : stderr;
    std::fputs(((succeeded ? QString() : QStringLiteral("quelbo: ")) + text + u'\n').toUtf8().constData(), stream);
    std::fflush(stream);
}

void QuelboApplicationController::openURLs(const QList<QUrl> &urls)
{
    trace(QStringLiteral("application open called with %1 URLs").arg(urls.size()));
    for (const QUrl &url : urls) {
        trace(QStringLiteral("Processing URL: ") + url.toString());
        // QUrl stores the scheme in lower case, so a link written in capitals matches too, as it
        // does in parseArguments.
        if (url.scheme() == QStringLiteral("quelbo")) {
            handleSchemeURL(url);
            continue;
        }
        const QFileInfo info(url.toLocalFile());
        // Only an existing folder goes this way. A path that does not exist is treated as a file,
        // and openFileURL then works from its parent folder.
        if (info.exists() && info.isDir()) {
            trace(QStringLiteral("Is directory, importing folder..."));
            openProject(url.toLocalFile());
        } else {
            trace(QStringLiteral("Is file, opening and adding to recents..."));
            openFileURL(url);
        }
    }
}

// For a folder, read permission allows listing and execute permission allows entering. Both are
// needed: with mode 0444 the names can be listed but the files inside cannot be opened.
bool QuelboApplicationController::canReadFolder(const QString &folderPath) const
{
    QDir folder(folderPath);
    return folder.exists() && folder.isReadable() && QFileInfo(folderPath).isExecutable();
}

// Finds a project for the file in three steps: the recent project the store gives for it, else the
// parent folder if it can be read, else a folder the user chooses. Only then is the project
// opened, with the file handed along.
void QuelboApplicationController::openFileURL(const QUrl &fileURL)
{
    const QString file = standardized(fileURL.toLocalFile());
    // A device, a pipe or a socket is no file to edit, and its folder (/dev)
    // is no project.
    if (const QFileInfo info(file); info.exists() && !info.isFile()) {
        services_.showProjectRefusal(file, QStringLiteral("Quelbo opens folders and files, and this is neither."));
        return;
    }
    std::optional<QString> projectFolder;
    if (auto project = services_.recentProjects->project(file)) {
        projectFolder = project->url;
    } else {
        const QString parent = QFileInfo(file).absolutePath();
        if (canReadFolder(parent)) {
            projectFolder = parent;
        } else if (services_.chooseFolder) {
            const QString chosen = services_.chooseFolder(
                QStringLiteral("Open Project"),
                QStringLiteral("Quelbo opens a folder as a project. Choose the folder that holds %1 to open it.")
                    .arg(lastComponent(file)),
                parent);
            if (!chosen.isEmpty())
                projectFolder = standardized(chosen);
        } else {
            // Unlike openProjectPanel this waits for the answer, because the rest of the method
            // needs the folder before it can go on.
            QFileDialog dialog(nullptr, QStringLiteral("Open Project"), parent);
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
            dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Open Project"));
            dialog.setLabelText(QFileDialog::LookIn,
                                QStringLiteral("Quelbo opens a folder as a project. Choose the folder that holds %1 to open it.")
                                    .arg(lastComponent(file)));
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                projectFolder = standardized(dialog.selectedFiles().constFirst());
        }
    }
    // Reached when the user chose no folder: without one there is no project to show the file in.
    if (!projectFolder) {
        services_.showFolderPermissionAlert(lastComponent(file));
        return;
    }
    openProject(*projectFolder, file);
}

// Handles a link in a fixed order: read the query, check and if needed confirm the project,
// activate the application, then show the settings or route to a workspace. A refused or declined
// link returns before activation, so no window comes forward for it.
void QuelboApplicationController::handleSchemeURL(const QUrl &url)
{
    if (!url.isValid())
        return;
    QHash<QString, QString> query;
    // Empty values are dropped, so a key that is present has a value. When a name occurs twice the
    // later one wins: name=a&name=b leaves b.
    for (const auto &[name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        if (!value.isEmpty())
            query.insert(name, value);
    const QString host = url.host();
    const bool projectScope = query.value(QStringLiteral("scope")) == QStringLiteral("project");

    std::optional<QString> projectPath;
    // Application settings need no project, so their link ignores projectPath and asks nothing;
    // with scope=project the path counts. The test for empty matters because standardized() would
    // turn an empty path into the current directory.
    if (!(host == QStringLiteral("settings") && !projectScope) && !query.value(QStringLiteral("projectPath")).isEmpty())
        projectPath = standardized(query.value(QStringLiteral("projectPath")));
    // A link must not open a folder the user never opened without asking,
    // nor anything that is not a folder at all.
    if (projectPath) {
        if (const auto refusal = linkedProjectRefusal(*projectPath)) {
            services_.refuseLinkedProject(*projectPath, *refusal);
            return;
        }
        bool recent = false;
        // The match is on the exact path, so a subfolder of a recent project still has to be
        // confirmed.
        for (const QuelboRecentProject &project : services_.recentProjects->recentProjects())
            recent = recent || project.url == *projectPath;
        if (!recent && !services_.confirmOpenLinkedProject(*projectPath))
            return;
    }
    Q_EMIT activationRequested();

    if (host == QStringLiteral("settings") && !projectScope) {
        const QString section = query.value(QStringLiteral("section"));
        static const QStringList sections{
            QStringLiteral("general"), QStringLiteral("appearance"), QStringLiteral("editor"),
            QStringLiteral("shortcuts"), QStringLiteral("files"), QStringLiteral("workspace"),
            QStringLiteral("aiProviders"), QStringLiteral("helper"), QStringLiteral("mcp"),
            QStringLiteral("versionControl"), QStringLiteral("support")};
        // A section not in the list is not passed on: the settings window opens without a section
        // being requested.
        showSettings(sections.contains(section) ? std::optional<QString>(section) : std::nullopt);
        return;
    }
    if (projectPath) {
        // The project is opened only when it is not the active one already. If it is open but in
        // the background, openProject leads the window manager to bring its window forward.
        QuelboWorkspaceSession *active = services_.registry->activeWorkspace();
        if (!active || QDir::cleanPath(active->model().projectURL().toLocalFile()) != *projectPath)
            openProject(*projectPath);
    }
    // The session of a project just opened may not be registered yet, so this step does its own
    // waiting. Without a project path it takes whichever workspace is active.
    routeToActiveWorkspace(host, url.path(), query, projectPath, linkAttempts);
}

void QuelboApplicationController::routeToActiveWorkspace(const QString &host, const QString &path, const QHash<QString, QString> &query,
                                         const std::optional<QString> &projectPath, int attemptsLeft)
{
    // A link naming a project waits for that project's window.
    QuelboWorkspaceSession *session = workspaceFor(projectPath);
    if (!session) {
        if (attemptsLeft < 1)
            return;
        // The lambda copies its values because the references passed in are no longer valid when
        // the timer fires. Each round uses up one attempt, and at zero the link is dropped
        // silently.
        QTimer::singleShot(retryIntervalMs, this, [this, host, path, query, projectPath, attemptsLeft] {
            routeToActiveWorkspace(host, path, query, projectPath, attemptsLeft - 1);
        });
        return;
    }
    // Application-wide settings were dealt with in handleSchemeURL, so only links with
    // scope=project get here.
    if (host == QStringLiteral("settings")) {
        QuelboWorkspaceOperations::showProjectSettings(session->parts().projectSettingsModel);
        return;
    }
    if (host == QStringLiteral("workspace") && path == QStringLiteral("/panel") && query.contains(QStringLiteral("name"))) {
        const QString name = query.value(QStringLiteral("name"));
        static const QStringList toolWindows{QStringLiteral("project"), QStringLiteral("commit"), QStringLiteral("learn"),
                                             QStringLiteral("bookmarks"), QStringLiteral("search"),
                                             QStringLiteral("structure")};
        // Names in this list open a tool window, and other names are tried as a results surface. A
        // name neither side knows changes nothing.
        if (toolWindows.contains(name)) {
            if (auto tool = QuelboToolWindowIDs::fromRaw(name))
                session->parts().layoutModel.showToolWindow(*tool);
        } else if (auto surface = QuelboResultsSurfaces::fromRaw(name)) {
            session->parts().layoutModel.showResultsSurface(*surface);
        }
    }
}
