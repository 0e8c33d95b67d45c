/*
 * Drives the application controller inside the test process, with its dialogs, activation and
 * window opening replaced by lambdas that write into lists. A request enters through openProject,
 * openURLs, handleSchemeURL or a restore, and the tests read from those lists what came out: a
 * window asked for, a question, a refusal or an alert. What must outlive one controller sits
 * outside it, in the settings store and the recent projects, so building a second controller in
 * the same test plays a relaunch. Where a link or file has to wait for a window, the test makes a
 * real session and activates it in the registry at a moment of its choosing.
 */
#include "ShellFixture.h"
#include "tests/support/OfflineHelperUpdates.h"

#include "apps/quelbo/shell/QuelboApplicationController.h"
#include "apps/quelbo/shell/QuelboWindowRouter.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "tests/apps/quelbo/workspace/model/TestSession.h"
#include "support/NoPermissionOverride.h"

#include <QFile>
#include <QJsonArray>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

class QuelboApplicationControllerTest : public ShellTest {
protected:
    void SetUp() override
    {
        // The router hands the folder path to this action in place of a window, so windowsOpened
        // holds the requests in order, repeats included.
        ShellTest::SetUp();
        router.openProjectAction = [this](const QString &folder) { windowsOpened.append(folder); };
    }
    // Gives a new controller over the same recents, router, registry and recording lists. Two
    // calls in one test therefore share just what is kept outside the controller, which is what
    // the relaunch tests rely on.
    std::unique_ptr<QuelboApplicationController> makeDelegate()
    {
        QuelboApplicationServices services;
        services.helperClient = &offlineHelperClient();
        services.recentProjects = recent.get();
        services.router = &router;
        services.registry = &registry;
        // Activation succeeds here whatever the folder: the empty braces are the success value of
        // an expected with no payload.
        services.activateProject = [this](const QString &folder) -> std::expected<void, QString> {
            activated.append(folder);
            return {};
        };
        // The lambda reads answer when the question is put, not when the controller is built, so a
        // test can refuse one link and accept the next on the same controller.
        services.confirmOpenLinkedProject = [this](const QString &name) {
            questions.append(name);
            return answer;
        };
        // Both kinds of refusal land in one list and differ by their separator: ": " comes from a
        // refused link, " | " from showProjectRefusal below. An expected string thus also pins
        // which of the two services was called.
        services.refuseLinkedProject = [this](const QString &path, const QString &reason) { refusals.append(path + ": " + reason); };
        services.showFolderPermissionAlert = [this](const QString &name) { alerts.append(name); };
        services.showProjectRefusal = [this](const QString &path, const QString &reason) { refusals.append(path + " | " + reason); };
        // Until a test sets chosenFolder this returns a null string, which plays a cancelled
        // folder dialog.
        services.chooseFolder = [this](const QString &, const QString &, const QString &) { return chosenFolder; };
        services.showSettings = [this](const std::optional<QString> &section) {
            settingsShown.append(section.value_or(QStringLiteral("<none>")));
        };
        return std::make_unique<QuelboApplicationController>(services);
    }
    // Not a plain lookup: it notes the folder as opened once more and takes the id that comes
    // back. The comparisons hold because a folder already known gives the same id again, but the
    // folder is among the recents afterwards.
    QString idOf(const QString &folder) { return recent->noteOpened(folder); }
    // Makes a session for the folder without any window. The tests pass it to registry.activate
    // themselves, and that call stands for the window coming up.
    TestSession modelFor(const QString &folder)
    {
        QuelboWorkspaceSession::Services services;
        services.model.helperClient = &offlineHelperClient();
        services.registry = &registry;
        return {std::make_unique<QuelboWorkspaceSession>(QUrl::fromLocalFile(folder), services)};
    }

    // Controllers and sessions keep plain pointers to these two. They are locals of the test
    // bodies, so they are gone before the fixture's members are.
    QuelboWindowRouter router;
    QuelboWorkspaceRegistry registry;
    QStringList windowsOpened, activated, questions, alerts, settingsShown, refusals;
    QString chosenFolder;
    bool answer = true;
};

} // namespace

TEST_F(QuelboApplicationControllerTest, OpeningMovesTheProjectToTheEndOfTheOpenList)
{
    const QString a = makeFolder("A"), b = makeFolder("B");
    auto delegate = makeDelegate();
    delegate->openProject(a);
    delegate->openProject(b);
    // The trailing slash must not make a second project: the path is recorded below as a, without
    // it.
    delegate->openProject(a + "/");
    // The list goes [a], then [a, b], then [b, a]: reopening moves the entry and leaves no
    // duplicate. The window and the activation are still asked for all three times.
    EXPECT_EQ(delegate->openProjectBookmarkIDs(), (QStringList{idOf(b), idOf(a)}));
    EXPECT_EQ(windowsOpened, (QStringList{a, b, a}));
    EXPECT_EQ(activated, (QStringList{a, b, a}));
    // The launcher was not known yet: it hides as soon as it is.
    EXPECT_TRUE(router.shouldHideLauncherWhenAvailable);
    QWidget launcher;
    launcher.show();
    // Resolving the launcher carries out the pending hide and clears the flag, so the request is
    // used up once.
    router.launcherWindowResolved(&launcher);
    EXPECT_FALSE(launcher.isVisible());
    EXPECT_FALSE(router.shouldHideLauncherWhenAvailable);
}

TEST_F(QuelboApplicationControllerTest, ClosingRemovesAProjectUnlessTheApplicationQuits)
{
    const QString a = makeFolder("A"), b = makeFolder("B");
    auto delegate = makeDelegate();
    delegate->openProject(a);
    delegate->openProject(b);
    delegate->projectDidClose(b);
    EXPECT_EQ(delegate->openProjectBookmarkIDs(), QStringList{idOf(a)});
    delegate->openProject(b);
    // From here on closing no longer edits the list. Windows also close while the application
    // quits, and without this the list would be empty by the time the next launch reads it, so the
    // cleanup has to come before those closings.
    delegate->terminationCleanup();
    delegate->projectDidClose(b);
    delegate->projectDidClose(a);
    EXPECT_EQ(delegate->openProjectBookmarkIDs(), (QStringList{idOf(a), idOf(b)}));
}

TEST_F(QuelboApplicationControllerTest, RelaunchReopensTheProjectsInTheirOrderOnce)
{
    const QString a = makeFolder("A"), b = makeFolder("B");
    {
        // The block ends the first controller before the second is made, so the order found later
        // can only come from what was stored.
        auto first = makeDelegate();
        first->openProject(a);
        first->openProject(b);
        first->terminationCleanup();
    }
    // The list still holds a and b from the first run, which would hide a restore that opened
    // nothing or opened them twice.
    windowsOpened.clear();
    auto relaunched = makeDelegate();
    EXPECT_TRUE(relaunched->hasProjectsToRestore());
    EXPECT_TRUE(relaunched->restoreOpenProjectsIfNeeded());
    EXPECT_EQ(windowsOpened, (QStringList{a, b}));
    EXPECT_EQ(relaunched->openProjectBookmarkIDs(), (QStringList{idOf(a), idOf(b)}));
    // A second call opens nothing and repeats the first answer.
    EXPECT_TRUE(relaunched->restoreOpenProjectsIfNeeded());
    EXPECT_EQ(windowsOpened.size(), 2);
}

TEST_F(QuelboApplicationControllerTest, ADeletedFolderIsDroppedAndNothingReopens)
{
    const QString gone = makeFolder("gone");
    // This controller lasts for one statement and terminationCleanup is never called, yet the
    // project is there to restore: keeping the list does not depend on an orderly quit.
    makeDelegate()->openProject(gone);
    QDir(gone).removeRecursively();
    windowsOpened.clear();
    auto relaunched = makeDelegate();
    // True although the folder is gone. This answer does not look at the folders; the restore
    // does, drops the entry and returns false because no window was opened.
    EXPECT_TRUE(relaunched->hasProjectsToRestore());
    EXPECT_FALSE(relaunched->restoreOpenProjectsIfNeeded());
    EXPECT_TRUE(windowsOpened.isEmpty());
    EXPECT_TRUE(relaunched->openProjectBookmarkIDs().isEmpty());
    // The emptied list stays in the settings as an array; the key is not removed.
    EXPECT_TRUE(QuelboSettingsStore::standard().value(QuelboApplicationController::openProjectBookmarkIDsKey).isArray());
}

TEST_F(QuelboApplicationControllerTest, TheOlderSingleProjectIsCarriedOver)
{
    const QString legacy = makeFolder("legacy");
    // The stored id matches no recent project. It marks that there was an older project, while the
    // folder itself comes from projectPackageFolderURL, and the new list ends up with the id the
    // recents give that folder.
    QuelboSettingsStore::standard().setValue(QuelboApplicationController::projectPackageFolderBookmarkIDKey, QStringLiteral("some-id"));
    QuelboAppFolders::projectPackageFolderURL = QUrl::fromLocalFile(legacy);
    auto delegate = makeDelegate();
    EXPECT_TRUE(delegate->hasProjectsToRestore());
    EXPECT_TRUE(delegate->restoreOpenProjectsIfNeeded());
    EXPECT_EQ(windowsOpened, QStringList{legacy});
    EXPECT_EQ(delegate->openProjectBookmarkIDs(), QStringList{idOf(legacy)});
}

TEST_F(QuelboApplicationControllerTest, LaunchStepsRunInOrderAndAFailureSkipsNothing)
{
    QStringList order;
    // The returned step runs after this helper has ended, so it takes name and fails by value;
    // order is a local of the test and outlives the steps, so a reference is enough.
    const auto step = [&order](const QString &name, bool fails = false) {
        return QuelboLaunchStep{name, [&order, name, fails]() -> std::expected<void, QString> {
                                    order.append(name);
                                    if (fails)
                                        return std::unexpected(QStringLiteral("disk full"));
                                    return {};
                                }};
    };
    QuelboLaunchSteps steps;
    // Failures sit in the middle, next to last and, in didFinish, first. All seven names must
    // still appear, so a step may not count on an earlier one having succeeded.
    steps.willFinish = {step("theme"), step("applicationSupport", true), step("bookmarks"), step("editorModes", true),
                        step("interpreter")};
    steps.didFinish = {step("analytics", true), step("recentProjects")};
    auto delegate = makeDelegate();
    delegate->applicationWillFinishLaunching(steps);
    delegate->applicationDidFinishLaunching(steps);
    EXPECT_EQ(order, (QStringList{"theme", "applicationSupport", "bookmarks", "editorModes", "interpreter", "analytics",
                                  "recentProjects"}));
}

TEST_F(QuelboApplicationControllerTest, TheStandardLaunchNamesEveryStepInItsPlace)
{
    QStringList willFinish, didFinish;
    // Only the names are read and no step is run. The loop names the data member directly, which
    // keeps a returned temporary alive for the whole loop.
    for (const auto &step : QuelboApplicationController::standardLaunchSteps(offlineHelperUpdates()).willFinish)
        willFinish.append(step.name);
    for (const auto &step : QuelboApplicationController::standardLaunchSteps(offlineHelperUpdates()).didFinish)
        didFinish.append(step.name);
    // The whole sequence is compared, so a step that is added, removed or moved has to be changed
    // here as well.
    EXPECT_EQ(willFinish, (QStringList{"theme", "appearance", "logger", "applicationSupport", "abandonedTemporaries", "bookmarks",
                                       "projectPackageFolder", "projectStore", "editorModes", "interpreter", "sampleFile"}));
    EXPECT_EQ(didFinish, (QStringList{"setAsideNotices", "analytics", "settings", "recentProjects", "spotlight", "desktopEntry", "updater", "helperUpdates", "pip"}));
}

TEST_F(QuelboApplicationControllerTest, ArgumentsBecomeFolderFileAndLinkURLs)
{
    // Of the seven arguments three become URLs. The relative path is joined to the given working
    // folder, the absolute one stays, and the scheme link is kept as a link. The option
    // "--verbose" yields nothing, and "--intent" takes the next argument as its name and the rest
    // as its own, so "x" does not become /home/ann/x.
    const auto parsed = QuelboApplicationController::parseArguments(
        {"code/app", "/abs/file.py", "quelbo://settings?section=helper", "--verbose", "--intent", "RunCurrentFile", "x"},
        "/home/ann");
    // Stops the test on a wrong count, since the next lines index into the list.
    ASSERT_EQ(parsed.urls.size(), 3);
    EXPECT_EQ(parsed.urls[0], QUrl::fromLocalFile("/home/ann/code/app"));
    EXPECT_EQ(parsed.urls[1], QUrl::fromLocalFile("/abs/file.py"));
    EXPECT_EQ(parsed.urls[2].host(), "settings");
    EXPECT_EQ(parsed.intent, "RunCurrentFile");
    EXPECT_EQ(parsed.intentArguments, QStringList{"x"});
}

TEST_F(QuelboApplicationControllerTest, AFileOpensInTheInnermostRecentProjectOnceItsWindowIsUp)
{
    const QString outer = makeFolder("outer"), inner = makeFolder("outer/inner");
    writeFile(inner + "/main.py", "print(1)\n");
    recent->noteOpened(inner);
    // Outer is noted last and so is the more recent of the two. Inner still wins, which shows that
    // the deepest folder holding the file decides, not the latest one.
    recent->noteOpened(outer);
    auto delegate = makeDelegate();
    delegate->openURLs({QUrl::fromLocalFile(inner + "/main.py")});
    EXPECT_EQ(windowsOpened, QStringList{inner});
    // The window comes up a little later; the file waits for it.
    auto model = modelFor(inner);
    QObject scope; // the timer lives no longer than this test
    // The timer fires while the comparison below runs the event loop. Since scope is declared
    // after model, it is destroyed first, and a pending timer can't reach a session that is gone.
    QTimer::singleShot(400, &scope, [&] { registry.activate(model.session.get()); });
    QTRY_COMPARE_WITH_TIMEOUT(workspaceParts(*model).editorTabs.selectedFileURL(), std::optional<QUrl>(QUrl::fromLocalFile(inner + "/main.py")),
                              30000);
}

TEST_F(QuelboApplicationControllerTest, AFolderAlwaysOpensAsItsOwnProject)
{
    const QString outer = makeFolder("outer"), inner = makeFolder("outer/inner");
    recent->noteOpened(outer);
    // Only outer is recent here. A file inside it would open in outer, but a folder is not folded
    // into the project around it.
    makeDelegate()->openURLs({QUrl::fromLocalFile(inner)});
    EXPECT_EQ(windowsOpened, QStringList{inner});
}

TEST_F(QuelboApplicationControllerTest, OnlyAFolderOpensAsAProjectAndNothingElseIsWrittenTo)
{
    const QString file = home.path() + "/notes.txt";
    QFile(file).open(QIODevice::WriteOnly);
    const QString fifo = home.path() + "/pipe";
    // Opening a pipe that has no writer for reading blocks, so a controller that opened the path
    // to find out what it is would hang here. The kind has to be learned without opening it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        const char *name;
        QString path;
        bool asFolder;  // given as the project folder (a link, a restored project) or as a file to open
        const char *reason;
    } cases[] = {
        {"a device given as a file", "/dev/zero", false, "Quelbo opens folders and files, and this is neither."},
        {"a pipe given as a file", fifo, false, "Quelbo opens folders and files, and this is neither."},
        {"a device as a project", "/dev/null", true, "A project is a folder, and this is not one."},
        {"a file as a project", file, true, "A project is a folder, and this is not one."},
        {"nothing as a project", home.path() + "/gone", true, "Nothing is there any more."},
    };
    // Each case gets a new controller and an empty refusal list. The other lists are not cleared,
    // so a window or activation from one case would also fail those after it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        refusals.clear();
        auto delegate = makeDelegate();
        if (c.asFolder)
            delegate->openProject(c.path);
        else
            delegate->openURLs({QUrl::fromLocalFile(c.path)});
        EXPECT_EQ(refusals, QStringList{c.path + " | " + c.reason});
        EXPECT_TRUE(windowsOpened.isEmpty());
        EXPECT_TRUE(activated.isEmpty());
        // A refused path must not become recent either, because recent projects are opened from
        // links without a question.
        EXPECT_TRUE(recent->recentProjects().isEmpty());
    }
    // A missing file falls back to its parent folder. The same fallback for /dev/zero would make
    // /dev the project, and this folder must not turn up there.
    EXPECT_FALSE(QFileInfo::exists("/dev/.quelbo-packages"));
    // No value means no objection: an ordinary folder of the user's own passes.
    EXPECT_EQ(QuelboApplicationController::projectFolderRefusal(home.path()), std::nullopt);
}

TEST_F(QuelboApplicationControllerTest, AFolderOfSomeoneElsesThatTheUserCannotChangeIsNoProject)
{
    const QString theirs = makeFolder("theirs");
    const QString shared = makeFolder("shared");
    if (::getuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs the superuser";
    const uid_t someoneElse = 65534;
    // Ownership and modes are set before NoPermissionOverride is created, because giving a folder
    // away needs the very power the checks must run without.
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), someoneElse, someoneElse), 0);
    // With 0755 others may list and enter the folder but not write to it; shared gets 0777 below,
    // so anyone may write. Both have the same foreign owner, and the write permission alone makes
    // the difference.
    ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), someoneElse, someoneElse), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    // As an ordinary user is: without the superuser's power over permissions.
    NoPermissionOverride asAnyone;
    EXPECT_EQ(QuelboApplicationController::projectFolderRefusal(theirs),
              "A project is a folder you own or may change, and this one belongs to someone else.");
    EXPECT_EQ(QuelboApplicationController::projectFolderRefusal(shared), std::nullopt);
}

TEST_F(QuelboApplicationControllerTest, AnUnreadableFolderAsksForOneAndCancellingShowsTheAlert)
{
    auto delegate = makeDelegate();
    // Nothing at that path: its parent decides, and it cannot be listed.
    delegate->openURLs({QUrl::fromLocalFile(home.path() + "/missing/dir/notes.py")});
    // No folder was chosen, so the request ends in the alert, which carries just the last part of
    // the path.
    EXPECT_EQ(alerts, QStringList{"notes.py"});
    EXPECT_TRUE(windowsOpened.isEmpty());

    chosenFolder = makeFolder("picked");
    // The same URL again, now with a folder picked: the picked folder becomes the project, not the
    // missing parent.
    delegate->openURLs({QUrl::fromLocalFile(home.path() + "/missing/dir/notes.py")});
    EXPECT_EQ(windowsOpened, QStringList{chosenFolder});
}

TEST_F(QuelboApplicationControllerTest, SettingsLinksShowTheSectionTheyName)
{
    auto delegate = makeDelegate();
    delegate->handleSchemeURL(QUrl("quelbo://settings"));
    delegate->handleSchemeURL(QUrl("quelbo://settings?section=helper"));
    // An unknown section does not stop the link: the settings open without one, just as for the
    // first link.
    delegate->handleSchemeURL(QUrl("quelbo://settings?section=nothing"));
    EXPECT_EQ(settingsShown, (QStringList{"<none>", "helper", "<none>"}));
}

TEST_F(QuelboApplicationControllerTest, ALinkToAProjectNeverOpenedAsksFirst)
{
    const QString stranger = makeFolder("stranger");
    auto delegate = makeDelegate();
    // Counts the requests to bring the application forward. A link the user turns down must not
    // cause one.
    QSignalSpy activations(delegate.get(), &QuelboApplicationController::activationRequested);
    answer = false;
    delegate->handleSchemeURL(QUrl("quelbo://workspace/panel?name=terminal&projectPath=" + stranger));
    EXPECT_EQ(questions, QStringList{stranger}) << "the whole path, not its last part";
    EXPECT_TRUE(windowsOpened.isEmpty());
    EXPECT_EQ(activations.size(), 0);
    EXPECT_TRUE(recent->recentProjects().isEmpty());

    answer = true;
    // The earlier refusal is not remembered, so the same link asks again. Accepting it makes the
    // folder recent, and the count of two further down is one refusal plus one acceptance.
    delegate->handleSchemeURL(QUrl("quelbo://workspace/panel?name=terminal&projectPath=" + stranger));
    EXPECT_EQ(windowsOpened, QStringList{stranger});
    EXPECT_EQ(activations.size(), 1);

    // Once recent, the question is not asked again.
    delegate->handleSchemeURL(QUrl("quelbo://welcome?projectPath=" + stranger));
    EXPECT_EQ(questions.size(), 2);
}

// A link whose folder is a file, a device or nothing at all opens nothing
// and says why, recent or not; nothing is asked.
TEST_F(QuelboApplicationControllerTest, ALinkToWhatIsNotAFolderIsRefusedWithAMessage)
{
    const QString folder = makeFolder("holder");
    QFile file(folder + "/notes.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Puts a plain file among the recents, so the first case shows that being recent does not get
    // a link past the folder check.
    recent->noteOpened(folder + "/notes.txt");
    auto delegate = makeDelegate();
    QSignalSpy activations(delegate.get(), &QuelboApplicationController::activationRequested);
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {folder + "/notes.txt", "It is not a folder, and a project is a folder."},
        {"/dev/zero", "It is not a folder, and a project is a folder."},
        {folder + "/gone", "Nothing is there."},
    };
    for (const auto &c : cases)
        delegate->handleSchemeURL(QUrl("quelbo://workspace/panel?name=console&projectPath=" + c.path));
    // One controller handles all three links, and the refusals arrive in that order. The ": "
    // separator shows that they went through refuseLinkedProject.
    EXPECT_EQ(refusals, (QStringList{cases[0].path + ": " + cases[0].reason, cases[1].path + ": " + cases[1].reason,
                                     cases[2].path + ": " + cases[2].reason}));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(windowsOpened.isEmpty());
    EXPECT_TRUE(activated.isEmpty());
    EXPECT_EQ(activations.size(), 0);
}

// The question names the whole path and answers Return and Escape with Cancel.
TEST_F(QuelboApplicationControllerTest, TheLinkQuestionNamesTheWholePathAndDefaultsToCancel)
{
    for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
        // A new box for each key, as clickedButton would otherwise still hold the answer to the
        // previous one.
        const auto box = QuelboApplicationController::linkedProjectQuestion("/etc", nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("Open “/etc” as a project?"));
        // Shown without exec, which would block in its own event loop before the key could be
        // sent.
        box->show();
        QTest::keyClick(box.get(), Qt::Key(key));
        // Null would mean that the key pressed no button at all; the role below can be read only
        // once there is one.
        ASSERT_NE(box->clickedButton(), nullptr);
        EXPECT_EQ(box->buttonRole(box->clickedButton()), QMessageBox::RejectRole) << key;
    }
}

TEST_F(QuelboApplicationControllerTest, ALinkNamingAProjectWaitsForThatProjectsWindow)
{
    const QString first = makeFolder("first"), second = makeFolder("second");
    // Being recent, second opens without the question, so the link goes straight to waiting for
    // its window.
    recent->noteOpened(second);
    auto delegate = makeDelegate();
    auto active = modelFor(first);
    // Another project's window is active when the link arrives. A link applied at once to the
    // active window would show the terminal in the wrong project.
    registry.activate(active.session.get());
    delegate->handleSchemeURL(QUrl("quelbo://workspace/panel?name=terminal&projectPath=" + second));
    EXPECT_EQ(windowsOpened, QStringList{second});
    auto named = modelFor(second);
    QObject scope; // the timer lives no longer than this test
    QTimer::singleShot(300, &scope, [&] { registry.activate(named.session.get()); });
    QTRY_COMPARE_WITH_TIMEOUT(named->layout().resultsSurface, std::optional(QuelboResultsSurface::terminal), 30000);
    // Checked after second has its terminal, when the link has been carried out and any stray
    // change to first would be there to see.
    EXPECT_NE(active->layout().resultsSurface, std::optional(QuelboResultsSurface::terminal));
}

TEST_F(QuelboApplicationControllerTest, PanelLinksShowToolWindowsOrSurfacesOfTheActiveWindow)
{
    const QString folder = makeFolder("p");
    auto delegate = makeDelegate();
    auto model = modelFor(folder);
    registry.activate(model.session.get());
    // Without a projectPath the link goes to the active session. That window is already up, so the
    // result is compared right after the call, without waiting.
    delegate->handleSchemeURL(QUrl("quelbo://workspace/panel?name=console"));
    EXPECT_EQ(model->layout().resultsSurface, std::optional(QuelboResultsSurface::console));
    // Unknown names change nothing.
    delegate->handleSchemeURL(QUrl("quelbo://workspace/panel?name=nothing"));
    EXPECT_EQ(model->layout().resultsSurface, std::optional(QuelboResultsSurface::console));
}
