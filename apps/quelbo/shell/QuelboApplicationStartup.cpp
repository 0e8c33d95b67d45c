#include "QuelboApplicationController.h"

#include <QPointer>

#include "QuelboDesktopEntry.h"
#include "QuelboRecentProjectsIndexer.h"
#include "QuelboUpdaterController.h"

#include "apps/quelbo/helper_setup/views/QuelboHelperSetupRegistration.h"
#include "apps/quelbo/editor/web/QuelboAceModeCatalog.h"
#include "apps/quelbo/feedback/QuelboAnalyticsStartup.h"
#include "apps/quelbo/foundation/QuelboAfterStart.h"
#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "libs/platform/QuelboAtomicFile.h"
#include "libs/platform/QuelboSetAsideNotices.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/shell/QuelboShellLogging.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMutexLocker>

namespace {

std::expected<void, QString> done() { return {}; }

// A change of the application's light or dark look saves the settings
// document again, so every editor re-reads it and takes the new themes.
class AppearanceFollower final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange)) {
            const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
            if (dark != wasDark_) {
                wasDark_ = dark;
                QuelboEditorSettingsStore::shared().save();
            }
        }
        return false;
    }

private:
    bool wasDark_ = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
};

void followAppearanceChanges()
{
    static QPointer<AppearanceFollower> follower;
    if (follower || !qApp)
        return;
    follower = new AppearanceFollower(qApp);
    qApp->installEventFilter(follower);
}

// The new-document file among the resources becomes the sample file in
// Documents when none is there yet; a failure is only noted.
void installSampleFile()
{
    const auto resource = QuelboAppFolders::newDocumentResourceURL();
    const auto sample = QuelboAppFolders::sampleFileURL();
    if (!resource || !sample || QFileInfo::exists(sample->toLocalFile()))
        return;
    if (!QFile::copy(resource->toLocalFile(), sample->toLocalFile()))
        ALog(quelboShellLog()).debug(QStringLiteral("save_sample could not copy ") + resource->toLocalFile());
}

// Tells the user, once, that a state file could not be read and where its
// copy is; a window of its own that does not hold up the start.
void presentSetAsideNotice(const QString &text)
{
    QMetaObject::invokeMethod(qApp, [text] {
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Unreadable File Kept Aside"), text, QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    }, Qt::QueuedConnection);
}

} // namespace

QuelboLaunchSteps QuelboApplicationController::standardLaunchSteps(QuelboHelperUpdates &helperUpdates)
{
    QuelboLaunchSteps steps;
    steps.willFinish = {
        {QStringLiteral("theme"), [] { QuelboThemeManager::shared(); return done(); }},
        {QStringLiteral("appearance"), [] { QuelboThemeManager::applyDarkAppearance(); return done(); }},
        {QStringLiteral("logger"),
         [] {
             ALog().configure(QuelboAppEnvironment::prd);
             // At base: the production threshold set just before drops info.
             ALog(quelboShellLog()).base(QStringLiteral("App launched"));
             return done();
         }},
        {QStringLiteral("applicationSupport"),
         []() -> std::expected<void, QString> {
             if (auto layout = QuelboAppFolders::setupAppSupportFolders(); !layout)
                 return std::unexpected(appFoldersErrorMessage(layout.error()));
             return {};
         }},
        // A save killed half-way left its temporary file beside the file it
        // was saving; the note it left says where.
        {QStringLiteral("abandonedTemporaries"),
         [] {
             if (const int removed = QuelboAtomicFile::removeAbandonedTemporaries(); removed > 0)
                 ALog(quelboShellLog()).info(QStringLiteral("Removed %1 temporary files left by unfinished saves").arg(removed));
             return done();
         }},
        {QStringLiteral("bookmarks"),
         [] {
             QuelboFolderBookmarks &store = QuelboFolderBookmarks::shared();
             if (QuelboAppFolders::bookmarkFolderURL) {
                 QMutexLocker guard(&store.lock());
                 store.loadArchive(*QuelboAppFolders::bookmarkFolderURL);
             }
             return done();
         }},
        {QStringLiteral("projectPackageFolder"), [] { QuelboAppFolders::configureProjectPackageFolder(); return done(); }},
        {QStringLiteral("projectStore"),
         [] {
             std::optional<QString> folder;
             if (QuelboAppFolders::projectPackageFolderURL)
                 folder = QDir::cleanPath(QuelboAppFolders::projectPackageFolderURL->toLocalFile());
             QuelboProjectStore::shared().setActiveProject(folder);
             return done();
         }},
        {QStringLiteral("editorModes"),
         []() -> std::expected<void, QString> {
             if (auto loaded = QuelboAceModeCatalog::shared().loadModes(); !loaded)
                 return std::unexpected(loaded.error().message());
             return {};
         }},
        // The interpreter starts at the user's first act (a key or a click
        // comes before any run), once the start has settled: the first
        // window does not wait for it, and a window only looked at never
        // pays for it. A run asked for before then is refused with the
        // runtime's message. The user's first run finds its worker process
        // warm: it starts right after.
        {QStringLiteral("interpreter"),
         [] {
             QuelboAfterStart::runOnFirstUse([] {
                 QuelboEmbeddedPython::shared().initializePython();
                 QuelboEmbeddedPython::shared().prepareWorker();
             });
             return done();
         }},
        {QStringLiteral("sampleFile"), [] { installSampleFile(); return done(); }},
    };
    steps.didFinish = {
        // State files copied aside while starting (or later) are told now.
        {QStringLiteral("setAsideNotices"), [] { QuelboSetAsideNotices::setPresenter(presentSetAsideNotice); return done(); }},
        {QStringLiteral("analytics"), [] { configureAnalytics(); return done(); }},
        {QStringLiteral("settings"),
         [] {
             QuelboEditorSettingsStore::shared().load();
             followAppearanceChanges();
             return done();
         }},
        {QStringLiteral("recentProjects"),
         [] {
             QuelboRecentProjectStore &recent = QuelboRecentProjectStore::shared();
             std::optional<QString> sidebar;
             if (QuelboAppFolders::appSupportFolderURL)
                 sidebar = QDir(QuelboAppFolders::appSupportFolderURL->toLocalFile()).filePath(QStringLiteral("Sidebar"));
             recent.importLegacyFolders(sidebar);
             QStringList starters;
             for (const QUrl &url : std::as_const(QuelboAppFolders::starterProjectURLs))
                 starters.append(QDir::cleanPath(url.toLocalFile()));
             recent.registerStarterProjects(starters);
             return done();
         }},
        {QStringLiteral("spotlight"), [] { QuelboRecentProjectsIndexer::shared().start(); return done(); }},
        {QStringLiteral("desktopEntry"),
         []() -> std::expected<void, QString> { return QuelboDesktopEntry::install(QuelboDesktopEntry::defaultPath()); }},
        // Starts the updater; "Check for Updates…" follows its first answer.
        {QStringLiteral("updater"), [] { QuelboUpdaterController::shared(); return done(); }},
        // The Helper's status and the release feed, 4 s from now and then on their own.
        {QStringLiteral("helperUpdates"), [&helperUpdates] { startHelperUpdates(helperUpdates); return done(); }},
        {QStringLiteral("pip"),
         [] {
             QuelboFuture::then(QuelboEmbeddedPython::shared().ensurePipInstalled(), &QuelboEmbeddedPython::shared(),
                                [](const QuelboEmbeddedPython::PipResult &result) {
                                    if (!result)
                                        ALog(quelboShellLog()).error(QStringLiteral("Failed to install pip: ")
                                                      + pipErrorMessage(result.error()));
                                });
             return done();
         }},
    };
    return steps;
}

void QuelboApplicationController::applicationWillFinishLaunching(const QuelboLaunchSteps &steps)
{
    // Each step stands alone: one that fails is logged and the rest still run.
    for (const QuelboLaunchStep &step : steps.willFinish)
        if (auto result = step.run(); !result)
            ALog(quelboShellLog()).error(QStringLiteral("awakeFromNib ") + step.name + QStringLiteral(": ") + result.error());
}

void QuelboApplicationController::applicationDidFinishLaunching(const QuelboLaunchSteps &steps)
{
    for (const QuelboLaunchStep &step : steps.didFinish)
        if (auto result = step.run(); !result)
            ALog(quelboShellLog()).error(QStringLiteral("[Launch] ") + step.name + QStringLiteral(" failed: ") + result.error());
}

void QuelboApplicationController::terminate(bool mayAsk)
{
    if (isTerminating_)
        return;
    const quint64 generation = ++quitGeneration_;
    auto proceed = [self = QPointer<QuelboApplicationController>(this), generation](bool settled) {
        if (!self || !settled || generation != self->quitGeneration_ || self->isTerminating_)
            return;
        self->applicationShouldTerminate();
        // Closes the windows left (none holds unsaved edits now), then ends the event loop.
        if (self->services_.endEventLoop)
            self->services_.endEventLoop();
        else
            QCoreApplication::quit();
    };
    if (quitReview_)
        quitReview_(mayAsk, std::move(proceed));
    else
        proceed(true);
}

void QuelboApplicationController::terminationCleanup()
{
    isTerminating_ = true;
    QuelboRecentProjectsIndexer::shared().stop();
    QuelboFolderBookmarks &store = QuelboFolderBookmarks::shared();
    {
        QMutexLocker guard(&store.lock());
        store.stopAllSecurityScopes();
    }
    // The open-projects list must outlive the process as it stood when
    // quitting began.
    QuelboSettingsStore::standard().flush();
}
