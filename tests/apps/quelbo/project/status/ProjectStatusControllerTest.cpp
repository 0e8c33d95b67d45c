/*
 * Tests how a project's status becomes a snapshot, first from the store directly and then through
 * the controller that refreshes it. A refresh calls a fetch, which returns a future with the
 * Helper's answers; the folder scan then runs on the project pool, and the finished snapshot is
 * stored and announced by a signal. Most controller tests use a scripted fetch that they answer by
 * hand, which lets them fix the order of events. One test talks to a fake Helper over its wire
 * format instead. Signal spies are attached before the first refresh so that no announcement is
 * missed.
 */
#include "tests/apps/quelbo/project/ProjectStoreFixture.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/project/status/QuelboInterpreterPresentation.h"
#include "apps/quelbo/project/status/QuelboPackageStatusPresentation.h"
#include "apps/quelbo/project/status/QuelboProjectSnapshotFacts.h"
#include "apps/quelbo/project/status/QuelboProjectStatusController.h"
#include "apps/quelbo/project/status/QuelboVirtualEnvironmentPresentation.h"
#include "tests/apps/quelbo/helper_client/FakeHelperClient.h"

#include "libs/utilities/QuelboApplicationThreadPool.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Mode = QuelboInterpreterMode;
using HelperStatus = QuelboProjectStore::HelperStatus;
using ProjectEnvironment = QuelboProjectStore::ProjectEnvironment;

// Adds to the store fixture a fixed embedded interpreter and a small project. The interpreter is
// given as two functions, one for its packages and one for its version, so no real Python is
// needed.
class ProjectStatusTest : public ProjectStoreTest {
protected:
    // What the embedded interpreter reports in these tests.
    const QuelboProjectStore::EmbeddedRuntime embedded{[] { return QStringList{"pytest", "Requests"}; },
                                                       [] { return QString("Python 3.11.2"); }};

    // Declares two dependencies, requests and rich. The embedded interpreter reports pytest and
    // Requests, so one of the two counts as installed: names match without regard to case, and
    // embedded mode shows Deps: 1/2.
    QString projectWithRequirements()
    {
        const QString root = makeFolder("code/app");
        writeFile(root + "/requirements.txt", "requests>=2\nrich==13.0\n");
        writeFile(root + "/main.py", "print('x')\n");
        return root;
    }
};

// A fetch whose answers the test gives by hand, in any order.
struct ScriptedFetch {
    // One request for answers. The promise stays open until the test answers it, and a refresh
    // waits just as long.
    struct Call {
        std::optional<QString> root;
        std::shared_ptr<QPromise<QuelboProjectStatusAnswers>> promise;
    };
    // Shared, because the controller holds a function made by fetch and not this object. Calls
    // recorded by that function show up here through the same list.
    std::shared_ptr<QList<Call>> calls = std::make_shared<QList<Call>>();

    QuelboProjectStatusController::Fetch fetch() const
    {
        // The list pointer is captured by value, so the function keeps the list alive on its own.
        return [calls = calls](const std::optional<QString> &root, const std::optional<QString> &) {
            // A QPromise can be moved but not copied, so the list holds it through a shared
            // pointer.
            auto promise = std::make_shared<QPromise<QuelboProjectStatusAnswers>>();
            // Started before its future is handed out, so the receiver sees work under way and not
            // an unstarted future.
            promise->start();
            calls->append({root, promise});
            return promise->future();
        };
    }
    // Answers the call at this index, counted from 0 in the order the fetches were made. The call
    // must already have been made and can be answered once.
    void answer(int index, const QuelboProjectStatusAnswers &answers) const
    {
        auto &promise = *(*calls)[index].promise;
        // The result goes in before finish, because a finished promise takes no more results.
        promise.addResult(answers);
        promise.finish();
    }
};

// Connected means both ok and authenticated. A reply that is ok but not authenticated is treated
// as no Helper in the cases below.
HelperStatus connectedHelper(const QString &version = "1.4.0")
{
    HelperStatus status;
    status.ok = true;
    status.authenticated = true;
    status.version = version;
    return status;
}

} // namespace

// The snapshot a window shows for each saved interpreter mode, Helper reply
// and environment reply, read through the presentations the strip uses.
TEST_F(ProjectStatusTest, SnapshotPresentationsOverModeHelperAndEnvironment)
{
    const QString root = projectWithRequirements();
    // For the environment, none is no reply at all, missing is a reply saying there is no .venv
    // yet, and present is a reply with an interpreter and its packages.
    enum class Helper { none, unauthenticated, connected };
    enum class Environment { none, missing, present };
    // The first three fields set up the row; the rest is expected. The effective mode can differ
    // from the saved one, as when the .venv mode falls back to embedded.
    struct Case {
        Mode saved;
        Helper helper;
        Environment environment;
        Mode effective;
        QString pythonVersion;
        QString venvStrip;
        QString packagesStrip;
        bool canCreate;
        bool canInstall;
        bool offersHelper;
        // The custom interpreter cannot run without the Helper.
        bool interpreterIssue = false;
    };
    // The dependency counts follow the interpreter in effect: 1/2 from the embedded packages, 2/2
    // from an environment reply listing requests and rich, and 0/2 when no package list is known.
    // Creating a .venv is possible just in its own mode with a connected Helper and no .venv yet.
    const Case cases[] = {
        {Mode::embedded, Helper::none, Environment::none, Mode::embedded, "Python 3.11.2", ".venv: Not Used", "Deps: 1/2", false,
         false, false},
        // Embedded mode never installs through the Helper, even when it answers.
        {Mode::embedded, Helper::connected, Environment::present, Mode::embedded, "Python 3.11.2", ".venv: Not Used", "Deps: 1/2",
         false, false, false},
        // Without a Helper that reaches the project, the .venv mode falls
        // back, and the project offers to get the Helper it was set up for.
        {Mode::helperVirtualEnvironment, Helper::none, Environment::none, Mode::embedded, "Python 3.11.2", ".venv: Not Used",
         "Deps: 1/2", false, false, true},
        {Mode::helperVirtualEnvironment, Helper::unauthenticated, Environment::none, Mode::embedded, "Python 3.11.2",
         ".venv: Not Used", "Deps: 1/2", false, false, true},
        {Mode::helperVirtualEnvironment, Helper::connected, Environment::none, Mode::helperVirtualEnvironment, "Not created",
         ".venv: Missing", "Deps: 0/2", true, true, false},
        {Mode::helperVirtualEnvironment, Helper::connected, Environment::missing, Mode::helperVirtualEnvironment, "Not created",
         ".venv: Missing", "Deps: 0/2", true, true, false},
        {Mode::helperVirtualEnvironment, Helper::connected, Environment::present, Mode::helperVirtualEnvironment, "3.12.1",
         ".venv: Ready", "Deps: 2/2", false, true, false},
        // A usable custom interpreter stays chosen and asks for the Helper.
        {Mode::custom, Helper::none, Environment::none, Mode::custom, "Custom Python (version not inspected)", "Env: Custom Python",
         "Deps: 0/2", false, false, true, true},
        {Mode::custom, Helper::unauthenticated, Environment::none, Mode::custom, "Custom Python (version not inspected)",
         "Env: Custom Python", "Deps: 0/2", false, false, true, true},
        {Mode::custom, Helper::connected, Environment::present, Mode::custom, "3.12.1", "Env: Custom Python", "Deps: 2/2", false,
         true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "saved " << int(c.saved) << ", helper " << int(c.helper) << ", environment "
                                        << int(c.environment));
        // A new store per row, so the mode set for one row does not carry over to the next.
        QuelboProjectStore store(root, false);
        store.project.interpreterMode = c.saved;
        // The shell serves as a custom interpreter because it is an existing executable file. It
        // is not run here.
        store.project.customInterpreterPath = c.saved == Mode::custom ? std::optional<QString>("/bin/sh") : std::nullopt;

        std::optional<HelperStatus> status;
        if (c.helper == Helper::connected)
            status = connectedHelper();
        else if (c.helper == Helper::unauthenticated) {
            // Reachable and with a version but not authenticated: the snapshot must still show the
            // Helper as Off.
            status = HelperStatus();
            status->ok = true;
            status->version = QString("1.2.0");
        }
        // Stays empty when no environment reply came, which is a different input from a reply that
        // found no .venv.
        std::optional<ProjectEnvironment> environment;
        if (c.environment != Environment::none) {
            ProjectEnvironment e;
            e.ok = true;
            e.projectPath = root;
            e.pythonExecutable = root + "/.venv/bin/python";
            e.virtualEnvironment = root + "/.venv";
            e.venvExists = c.environment == Environment::present;
            // Version and packages are set just for an existing .venv. Without them the snapshot
            // says Not created and counts 0/2.
            if (e.venvExists) {
                e.pythonVersion = QString("3.12.1");
                e.installedPackages = QStringList{"requests", "rich"};
            }
            environment = e;
        }

        // Called directly, with no controller or pool involved, so the snapshot is there on
        // return.
        const QuelboProjectSnapshot s = store.snapshot(status, environment, embedded);
        EXPECT_EQ(s.interpreterMode, c.effective);
        EXPECT_EQ(s.pythonVersion, c.pythonVersion);
        EXPECT_EQ(QuelboVirtualEnvironmentPresentation(s).statusStripText, c.venvStrip);
        EXPECT_EQ(QuelboPackageStatusPresentation(s).statusStripText, c.packagesStrip);
        // The expected text is put together from the effective mode's name, plus Issue for a
        // custom interpreter that has no connected Helper.
        EXPECT_EQ(QuelboInterpreterPresentation(s).statusStripText,
                  "Interpreter: " + QuelboProjectSnapshotFacts::interpreterModeName(c.effective) +
                      (c.interpreterIssue ? " Issue" : ""));
        EXPECT_EQ(s.helperStatus, c.helper == Helper::connected ? "On" : "Off");
        EXPECT_EQ(s.canCreateVirtualEnvironment, c.canCreate);
        EXPECT_EQ(s.canInstallProjectDependencies, c.canInstall);
        EXPECT_EQ(QuelboProjectSnapshotFacts::helperSetupAction(s).has_value(), c.offersHelper);
    }
}

// Two quick refreshes whose answers come back out of order: the older one's
// answers never replace what the newer request brought.
TEST_F(ProjectStatusTest, OlderRefreshNeverOverwritesNewerSnapshot)
{
    QuelboProjectStore store(projectWithRequirements(), false);
    ScriptedFetch scripted;
    QuelboProjectStatusController controller(store, scripted.fetch(), embedded);
    QSignalSpy changed(&controller, &QuelboProjectStatusController::snapshotChanged);

    // Each request gets a number, and a later request gets a higher one. The second comes while
    // the first is still waiting, so it is noted but starts no fetch of its own yet.
    const quint64 first = controller.refreshStatus();
    const quint64 second = controller.refreshStatus();
    EXPECT_LT(first, second);
    // Only one refresh is under way at a time.
    ASSERT_EQ(scripted.calls->size(), 1);
    EXPECT_TRUE(controller.isRefreshing());

    // The first request's answers (an old Helper) come back: they are dropped
    // and a fresh refresh starts for the newer request.
    scripted.answer(0, {connectedHelper("1.0.0"), std::nullopt});
    // The answer is handled through the event loop, so the test has to wait for the second fetch
    // instead of expecting it at once.
    QTRY_COMPARE(scripted.calls->size(), 2);
    // Dropped answers leave no trace: no signal and no snapshot.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(controller.snapshot().has_value());

    scripted.answer(1, {connectedHelper("2.0.0"), std::nullopt});
    QTRY_COMPARE(changed.count(), 1);
    ASSERT_TRUE(controller.snapshot().has_value());
    EXPECT_EQ(controller.snapshot()->helperVersion, QString("2.0.0"));
    // The snapshot carries the number of the request it answers, so a caller can tell whether its
    // own request has been served.
    EXPECT_EQ(controller.snapshotGeneration(), second);
    EXPECT_FALSE(controller.isRefreshing());
    // The signal hands over the same snapshot that the controller now holds.
    EXPECT_EQ(changed.at(0).at(0).value<QuelboProjectSnapshot>().helperVersion, QString("2.0.0"));

    // A refresh that fails outright still leaves a snapshot, without the Helper.
    controller.refreshStatus();
    // With no refresh under way the fetch is called inside refreshStatus itself, so the third call
    // is already recorded here without waiting.
    ASSERT_EQ(scripted.calls->size(), 3);
    (*scripted.calls)[2].promise->finish();
    // The promise was finished without a result. The refresh has to cope with a future that holds
    // no answers and still announce a snapshot.
    QTRY_COMPARE(changed.count(), 2);
    EXPECT_FALSE(controller.snapshot()->helperAvailable);
    EXPECT_EQ(controller.snapshot()->helperStatus, "Off");
}

// The folder scan behind a snapshot runs on the project pool, never on the
// GUI thread: with every thread of that pool held, the Helper's answers are
// in and the event loop runs, yet no snapshot comes until the pool is free.
TEST_F(ProjectStatusTest, SnapshotScanRunsOffTheGuiThread)
{
    QuelboProjectStore store(projectWithRequirements(), false);
    ScriptedFetch scripted;
    QuelboProjectStatusController controller(store, scripted.fetch(), embedded);
    QSignalSpy changed(&controller, &QuelboProjectStatusController::snapshotChanged);

    // Must be the pool the controller scans on, since holding any other would prove nothing.
    QThreadPool *pool = QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::project);
    // Two counters: held tells the test how many pool threads are occupied, and release keeps them
    // occupied until the test lets go.
    QSemaphore held;
    QSemaphore release;
    // As many blocking jobs as the pool has threads, so none is left over for the scan.
    const int threads = pool->maxThreadCount();
    for (int i = 0; i < threads; ++i)
        pool->start([&] {
            held.release();
            release.acquire();
        });
    // Waits until the jobs are really running. Otherwise the scan could still slip into a thread
    // that was not yet taken.
    held.acquire(threads);
    // Whatever happens below, the pool's threads go back to it.
    auto freePool = qScopeGuard([&] { release.release(threads); });

    controller.refreshStatus();
    ASSERT_EQ(scripted.calls->size(), 1);
    scripted.answer(0, {connectedHelper(), std::nullopt});
    bool loopRan = false;
    // A timer of zero fires when the event loop comes round, so loopRan shows that the GUI thread
    // was not blocked.
    QTimer::singleShot(0, &controller, [&] { loopRan = true; });
    QTRY_VERIFY(loopRan);
    // Handles what is still queued, so a snapshot that did not need the pool would have been
    // announced by now.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    // Still refreshing although the answers are in, so what remains is the scan.
    EXPECT_TRUE(controller.isRefreshing());

    // The guard is for an early exit from a failed assertion. It is dismissed first so that the
    // threads are not released a second time when the test ends.
    freePool.dismiss();
    release.release(threads);
    QTRY_COMPARE(changed.count(), 1);
    ASSERT_TRUE(controller.snapshot().has_value());
    // The structure comes from the folder scan, so having it shows that the scan ran once the pool
    // was free.
    ASSERT_TRUE(controller.snapshot()->structure.has_value());
    EXPECT_EQ(controller.snapshot()->dependencyInstallDisplayName, QString("requirements.txt"));
    EXPECT_FALSE(controller.isRefreshing());
}

// Over a Helper speaking its real wire format: the environment is asked for
// only when the Helper is connected, and never with a request to create one.
TEST_F(ProjectStatusTest, HelperFetchAsksForTheEnvironmentOnlyWhenConnected)
{
    const QString root = projectWithRequirements();
    // The status reply is raw JSON, so reading the Helper's fields is tested along with the
    // decision that follows.
    struct Case {
        QByteArray statusReply;
        bool asksEnvironment;
        QString helperStatus;
    };
    // A reply without the authenticated field must count the same as one where it is false.
    const Case cases[] = {
        {R"({"ok": true, "version": "1.4.0", "authenticated": true})", true, "On"},
        {R"({"ok": true, "version": "1.4.0"})", false, "Off"},
        {R"({"ok": true, "version": "1.4.0", "authenticated": false})", false, "Off"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statusReply.toStdString());
        FakeHelper fake;
        ASSERT_TRUE(fake.start());
        fake.route("GET", "/v1/status", FakeHelper::Response{200, c.statusReply});
        // This route is set up for the unconnected rows as well. It would answer if asked, so its
        // absence from the request list means that the controller did not ask.
        fake.route("POST", "/v1/project/environment",
                   FakeHelper::Response{200, QJsonDocument(QJsonObject{{"ok", true},
                                                                       {"projectPath", root},
                                                                       {"pythonExecutable", root + "/.venv/bin/python"},
                                                                       {"virtualEnvironment", root + "/.venv"},
                                                                       {"venvExists", true},
                                                                       {"pythonVersion", "3.12.1"},
                                                                       {"installedPackages", QJsonArray{"requests"}}})
                                                 .toJson()});
        // Declared before the controller, so it outlives the controller whose fetch is built on
        // it.
        auto client = makeFakeHelperClient(fake);
        QuelboProjectStore store(root, false);
        // The saved mode is the one that depends on the environment, and even so an unconnected
        // Helper must not be asked for it.
        store.project.interpreterMode = Mode::helperVirtualEnvironment;
        QuelboProjectStatusController controller(store, QuelboProjectStatusController::helperFetch(*client), embedded);
        QSignalSpy changed(&controller, &QuelboProjectStatusController::snapshotChanged);
        controller.refreshStatus();
        // Real requests go over a connection here, so the limit is 10 seconds instead of the
        // macro's default of 5.
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 10000);

        QStringList paths;
        for (const auto &request : fake.requests())
            paths << request.path;
        // The paths are printed on a failure, which shows what was asked instead.
        EXPECT_EQ(paths.contains("/v1/project/environment"), c.asksEnvironment) << paths.join(",").toStdString();
        EXPECT_FALSE(paths.contains("/v1/project/ensure-venv"));
        EXPECT_EQ(controller.snapshot()->helperStatus, c.helperStatus);
        // The environment reply says the .venv exists, so the snapshot knows of it exactly when
        // the environment was asked for.
        EXPECT_EQ(controller.snapshot()->virtualEnvironmentExists, c.asksEnvironment);
    }
}

TEST_F(ProjectStatusTest, ActivityChangesAreAnnouncedOnce)
{
    // A store without a project is enough, since the activity is set by the caller and needs no
    // refresh.
    QuelboProjectStore store(std::nullopt, false);
    ScriptedFetch scripted;
    QuelboProjectStatusController controller(store, scripted.fetch(), embedded);
    QSignalSpy changed(&controller, &QuelboProjectStatusController::activityChanged);
    QuelboProjectStatusActivity activity;
    activity.isCreatingVirtualEnvironment = true;
    controller.setActivity(activity);
    // The same value again: the controller compares it with the one it holds and stays silent, so
    // the count remains 1.
    controller.setActivity(activity);
    EXPECT_EQ(changed.count(), 1);
    // One more field differs now, so the activity counts as changed although the first flag is
    // still set.
    activity.runningProjectTask = QuelboProjectTask::test;
    controller.setActivity(activity);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(controller.activity().runningProjectTask, QuelboProjectTask::test);
}
