#pragma once

#include "apps/quelbo/project/QuelboRecentProjectStore.h"
#include "apps/quelbo/shell/QuelboDesktopWidgetState.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QMessageBox;
class QWidget;
class QuelboHelperClient;
class QuelboHelperUpdates;
class QuelboProjectStore;
class QuelboWindowRouter;
class QuelboUpdaterController;
class QuelboSettingsStore;
class QuelboWorkspaceRegistry;
class QuelboWorkspaceModel;
class QuelboWorkspaceSession;
class QuelboWorkspaceSurfaceFactories;

// One step of launching. A step that fails gives the failure's words; the
// steps after it still run.
struct QuelboLaunchStep {
    QString name;
    std::function<std::expected<void, QString>()> run;
};

// The two launch phases, in order. The real ones come from
// QuelboApplicationController::standardLaunchSteps(...); tests record the order with their own.
struct QuelboLaunchSteps {
    QList<QuelboLaunchStep> willFinish;
    QList<QuelboLaunchStep> didFinish;
};

// The answer to an intent: its dialog, or why it failed.
using QuelboIntentReply = std::function<void(bool succeeded, const QString &text)>;

// What the delegate reaches outside itself; tests put their own in.
struct QuelboApplicationServices {
    QuelboSettingsStore *defaults = nullptr;              // standard()
    QuelboRecentProjectStore *recentProjects = nullptr;  // shared()
    QuelboWindowRouter *router = nullptr;                 // shared()
    QuelboWorkspaceRegistry *registry = nullptr;         // shared()
    QuelboUpdaterController *updater = nullptr;          // shared()
    // The client of the process's Helper, handed to every window and sheet
    // the application makes; main() names the one client, and a delegate
    // made without one stops at once rather than reach the user's Helper.
    QuelboHelperClient *helperClient = nullptr;
    // Makes a folder the process's active project; empty: the package folder,
    // the project store, the MCP state and the widget state.
    std::function<std::expected<void, QString>(const QString &folderPath)> activateProject;
    // The folder chooser ("" when cancelled) and the questions the delegate asks.
    std::function<QString(const QString &title, const QString &message, const QString &startFolder)> chooseFolder;
    // Asked before a link opens a folder never opened before; gets the whole path.
    std::function<bool(const QString &projectPath)> confirmOpenLinkedProject;
    // Says why a link's folder is not opened (it is no folder).
    std::function<void(const QString &projectPath, const QString &reason)> refuseLinkedProject;
    std::function<void(const QString &fileName)> showFolderPermissionAlert;
    // Why a path was not opened as a project (QuelboApplicationController::projectFolderRefusal).
    std::function<void(const QString &path, const QString &reason)> showProjectRefusal;
    // The settings window, at a section or none; empty until settings exist.
    std::function<void(const std::optional<QString> &section)> showSettings;
    // `--intent NAME ARGS`, answered through the reply; empty: the
    // application's intents.
    std::function<void(const QString &name, const QStringList &arguments, const QString &workingDirectory,
                       QuelboIntentReply reply)>
        runIntent;
    // The "Product Feedback" window; empty: the shared feedback window.
    std::function<void()> showProductFeedback;
    // Ends the event loop once quitting may go ahead; empty: QCoreApplication::quit().
    std::function<void()> endEventLoop;
};

// Settles the project windows' unsaved edits before quitting: given whether
// the user can be asked, it calls `proceed` with true once every window is
// settled and closed, with false when one stayed open (Cancel, a failed save).
using QuelboQuitReview = std::function<void(bool mayAsk, std::function<void(bool proceed)> proceed)>;

// The application's delegate, one per process: launch and termination, the
// list of open projects, opening and restoring projects, and the links,
// files and folders handed to the application. Main thread only.
class QuelboApplicationController : public QObject {
    Q_OBJECT
public:
    static inline const QString openProjectBookmarkIDsKey = QStringLiteral("Quelbo.OpenProjectBookmarkIDs");
    static inline const QString projectPackageFolderBookmarkIDKey = QStringLiteral("Quelbo.ProjectPackageFolderBookmarkID");
    static constexpr int openFileAttempts = 40;
    static constexpr int linkAttempts = 20;
    static constexpr int retryIntervalMs = 150;

    explicit QuelboApplicationController(QuelboApplicationServices services = {}, QObject *parent = nullptr);
    ~QuelboApplicationController() override;

    // The delegate of this process, once main() made it.
    static QuelboApplicationController *shared();
    // The places of the project windows the application's parts fill,
    // handed to each window's session.
    QuelboWorkspaceSurfaceFactories &surfaces() const { return *surfaces_; }
    const std::shared_ptr<QuelboWorkspaceSurfaceFactories> &sharedSurfaces() const { return surfaces_; }
    // The question a link to a folder never opened asks: it names the whole
    // path, and Return or Escape cancels.
    static std::unique_ptr<QMessageBox> linkedProjectQuestion(const QString &projectPath, QWidget *parent);
    // Why a link's folder cannot be opened; nothing when it is a folder.
    static std::optional<QString> linkedProjectRefusal(const QString &projectPath);

    // ---- Launch and termination --------------------------------------------
    // The Helper's update checks start on helperUpdates, which outlives the steps.
    static QuelboLaunchSteps standardLaunchSteps(QuelboHelperUpdates &helperUpdates);
    void applicationWillFinishLaunching(const QuelboLaunchSteps &steps);
    void applicationDidFinishLaunching(const QuelboLaunchSteps &steps);
    // Quitting begins: the project windows' unsaved edits are settled first
    // (asking the user when mayAsk; a signal from the desktop cannot wait
    // for answers), and a Cancel stops it. From then on closing windows
    // keeps their projects in the open list, and the event loop ends.
    void terminate(bool mayAsk = true);
    void setQuitReview(QuelboQuitReview review) { quitReview_ = std::move(review); }
    void applicationShouldTerminate() { isTerminating_ = true; }
    void terminationCleanup();
    bool isTerminating() const { return isTerminating_; }
    QuelboRecentProjectStore &recentProjects() const { return *services_.recentProjects; }
    QuelboHelperClient &helperClient() const { return *services_.helperClient; }

    // ---- Opening and restoring projects ------------------------------------
    void openProject(const QString &folderPath, const std::optional<QString> &fileToOpen = std::nullopt);
    // Why the path cannot be a project, or nothing when it can: a project is
    // a folder (a link to one is that folder) that the user owns or may write
    // to, never a device, a file or a system folder such as /dev.
    static std::optional<QString> projectFolderRefusal(const QString &folderPath);
    bool hasProjectsToRestore() const;
    QList<QuelboRecentProject> projectsToRestore();
    bool restoreOpenProjectsIfNeeded();
    void projectDidClose(const QString &folderPath);
    void openProjectPanel();
    QStringList openProjectBookmarkIDs() const;

    // ---- Links, files and folders ------------------------------------------
    void openURLs(const QList<QUrl> &urls);
    void handleSchemeURL(const QUrl &url);
    // A second start's arguments (folders, files, quelbo: links, --intent),
    // relative paths taken from workingDirectory. An intent's answer goes to
    // the reply; without one it is printed.
    void handleArguments(const QStringList &arguments, const QString &workingDirectory,
                         QuelboIntentReply intentReply = {});
    // An intent's answer on standard output, or its failure on standard error.
    static void printIntentAnswer(bool succeeded, const QString &text);
    // The same arguments as URLs, or the intent they name.
    struct ParsedArguments {
        QList<QUrl> urls;
        std::optional<QString> intent;
        QStringList intentArguments;
    };
    static ParsedArguments parseArguments(const QStringList &arguments, const QString &workingDirectory);

    // ---- Application commands of the menus --------------------------------
    // "Send Product Feedback…": the one feedback window, brought forward.
    void showProductFeedback();
    // "Check for Updates…" is offered only while a check can start.
    bool canCheckForUpdates() const;
    void checkForUpdates();
    // The settings window at a section, or at its first one.
    void showSettings(const std::optional<QString> &section = std::nullopt);
    // Whether a settings window exists to show.
    bool canShowSettings() const { return bool(services_.showSettings); }

Q_SIGNALS:
    // A project activation or a link asked to bring the application forward.
    void activationRequested();
    // Whether "Check for Updates…" can start a check changed.
    void canCheckForUpdatesChanged(bool canCheck);

private:
    std::expected<void, QString> activateProject(const QString &folderPath);
    void openFile(const QString &filePath, const QString &projectPath, int attemptsLeft);
    void openFileURL(const QUrl &fileURL);
    bool canReadFolder(const QString &folderPath) const;
    void routeToActiveWorkspace(const QString &host, const QString &path, const QHash<QString, QString> &query,
                                const std::optional<QString> &projectPath, int attemptsLeft);
    QuelboWorkspaceSession *workspaceFor(const std::optional<QString> &projectPath) const;
    void writeOpenProjectBookmarkIDs(const QStringList &ids);

    // Before the services, whose standard activation publishes through it.
    QuelboDesktopWidgetState widgetState_;
    QuelboApplicationServices services_;
    std::shared_ptr<QuelboWorkspaceSurfaceFactories> surfaces_;
    bool isTerminating_ = false;
    QuelboQuitReview quitReview_;
    // A newer quit request takes over an unanswered one.
    quint64 quitGeneration_ = 0;
    bool didRestoreProjectsOnLaunch_ = false;
    bool restoredProjectsOnLaunch_ = false;
};
