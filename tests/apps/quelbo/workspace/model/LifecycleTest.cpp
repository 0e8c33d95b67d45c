#include "TerminalsTestDriver.h"
#include "WorkspaceModelFixture.h"

#include "apps/quelbo/foundation/QuelboAfterStart.h"
#include "apps/quelbo/helper_client/QuelboHelperFeatureGate.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/workspace/model/QuelboProjectFileOperations.h"
#include "apps/quelbo/workspace/model/QuelboProjectTree.h"
#include "apps/quelbo/workspace/model/QuelboSavedFileAnalysis.h"
#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "apps/quelbo/workspace/model/QuelboTerminalsModel.h"
#include "apps/quelbo/workspace/model/QuelboDebugSessionModel.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceWindowStateStore.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QJsonDocument>
#include <QSignalSpy>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

using Key = QuelboWorkspaceWindowStateStore::Key;

TEST_F(WorkspaceModelTest, OpensMainBeforeReadmeAndNothingInAnEmptyProject)
{
    // Each a first opening: a project opened again shows the tabs it was left with.
    const auto forgetTabs = [](QuelboWorkspaceModel &model) {
        workspaceParts(model).workspaceState.setString(std::nullopt, QuelboWorkspaceWindowStateStore::Key::openTabs);
    };
    {
        auto model = makeModel();
        EXPECT_FALSE(workspaceParts(*model).editorTabs.selectedFileURL());
        forgetTabs(*model);
    }
    write("README.md", "# Title\n");
    {
        auto model = makeModel();
        ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL());
        EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL()->fileName(), QStringLiteral("README.md"));
        forgetTabs(*model);
    }
    write("main.py", "print('hi')\n");
    auto model = makeModel();
    ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL());
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL()->fileName(), QStringLiteral("main.py"));
    EXPECT_EQ(workspaceParts(*model).editorTabs.openFiles().size(), 1);
    EXPECT_EQ(workspaceParts(*model).navigationModel.state().recentFiles.first(), url("main.py"));
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
}

// A window's model made without its Helper client or its runtime stops at
// once, so a test that forgets either never reaches the user's Helper or a
// runtime nobody chose.
TEST_F(WorkspaceModelTest, AModelMadeWithoutAHelperClientOrARuntimeStopsAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(QuelboWorkspaceModel(QUrl::fromLocalFile(projectPath), QuelboWorkspaceServices{.runtime = &runtime}),
                 "without a Helper client");
    EXPECT_DEATH(QuelboWorkspaceModel(QUrl::fromLocalFile(projectPath), QuelboWorkspaceServices{.helperClient = client.get()}),
                 "without a runtime");
}

TEST_F(WorkspaceModelTest, WindowLayoutRestoresWithinBounds)
{
    struct Case {
        QHash<Key, QJsonValue> stored;
        std::function<void(const QuelboWorkspaceModel::LayoutState &)> check;
        const char *name;
    };
    using L = QuelboWorkspaceModel::LayoutState;
    const Case cases[] = {
        {{}, [](const L &l) {
             EXPECT_EQ(l.leftColumnWidth, 216);
             EXPECT_EQ(l.resultsSurface, QuelboResultsSurface::run);
             EXPECT_EQ(l.leftBottomTool, QuelboToolWindowID::structure);
             EXPECT_TRUE(l.aiVisible);
         }, "defaults"},
        {{{Key::leftContentWidth, 500}, {Key::bottomHeight, 600}, {Key::aiWidth, 500}, {Key::leftSlotSplit, 10}},
         [](const L &l) {
             EXPECT_EQ(l.leftColumnWidth, 380);
             EXPECT_EQ(l.dockHeight, 520);
             EXPECT_EQ(l.aiColumnWidth, 420);
             EXPECT_EQ(l.leftSlotSplit, 90);
         }, "upper bounds"},
        {{{Key::leftContentWidth, 100}, {Key::bottomHeight, 50}, {Key::aiWidth, 10}},
         [](const L &l) {
             EXPECT_EQ(l.leftColumnWidth, 180);
             EXPECT_EQ(l.dockHeight, 120);
             EXPECT_EQ(l.aiColumnWidth, 180);
         }, "lower bounds"},
        {{{Key::leftTopTool, "structure"}, {Key::leftBottomTool, "project"}},
         [](const L &l) {
             EXPECT_EQ(l.leftTopTool, QuelboToolWindowID::project);
             EXPECT_EQ(l.leftBottomTool, QuelboToolWindowID::structure);
         }, "tools of the other slot"},
        {{{Key::leftBottomVisible, false}, {Key::leftBottomTool, "bookmarks"}},
         [](const L &l) { EXPECT_FALSE(l.leftBottomTool); }, "bottom slot hidden"},
        {{{Key::resultsSurface, "services"}, {Key::aiCollapsed, true}},
         [](const L &l) {
             EXPECT_TRUE(l.aiVisible);
             EXPECT_EQ(l.rightColumnSurface, QuelboRightColumnSurface::services);
             EXPECT_FALSE(l.resultsSurface);
             EXPECT_EQ(l.lastResultsSurface, QuelboResultsSurface::run);
         }, "services moved to the right column"},
        {{{Key::resultsSurface, "tests"}, {Key::resultsCollapsed, true}},
         [](const L &l) {
             EXPECT_FALSE(l.resultsSurface);
             EXPECT_EQ(l.lastResultsSurface, QuelboResultsSurface::tests);
         }, "collapsed dock"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString prefix = QuelboWorkspaceWindowStateStore::keyPrefix(QUrl::fromLocalFile(projectPath));
        for (const QString &key : defaults.all().keys())
            defaults.remove(key);
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
            defaults.setValue(prefix + QuelboWorkspaceWindowStateStore::rawValue(it.key()), it.value());
        QDir(home.appSupport()).removeRecursively();
        ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());
        auto model = makeModel();
        c.check(model->layout());
    }
}

TEST_F(WorkspaceModelTest, RestoredTerminalSurfaceStartsItsSession)
{
    const QString prefix = QuelboWorkspaceWindowStateStore::keyPrefix(QUrl::fromLocalFile(projectPath));
    defaults.setValue(prefix + QStringLiteral("resultsSurface"), QStringLiteral("terminal"));
    auto model = makeModel();
    // The fake Helper is not running, so the Helper refresh that follows
    // creation stops the sessions again; the restore itself starts one.
    ASSERT_FALSE(terminals.calls.isEmpty());
    EXPECT_EQ(terminals.calls.first(), QStringLiteral("start terminal"));
    EXPECT_EQ(terminals.calls.count(QStringLiteral("start terminal")), 1);

    terminals.calls.clear();
    defaults.setValue(prefix + QStringLiteral("resultsSurface"), QStringLiteral("debug"));
    auto other = makeModel();
    for (const QString &call : std::as_const(terminals.calls))
        EXPECT_FALSE(call.startsWith(QStringLiteral("start "))) << call.toStdString();
}

TEST_F(WorkspaceModelTest, RunModeAndLastAnalysisComeFromTheRecord)
{
    {
        QuelboProjectStore store(projectPath, false);
        store.project.lastRunConfigurationID = QStringLiteral("web");
        QuelboProjectTaskRecord record;
        record.task = QuelboProjectTask::analyze;
        record.ok = false;
        record.stderrPreview = QStringLiteral("\n  \nfirst\nsecond");
        store.project.lastTaskResult = record;
        store.save();
    }
    auto model = makeModel();
    EXPECT_FALSE(model->run().usesCurrentSelectedFileRunConfiguration);
    EXPECT_EQ(model->results().analysisError, QStringLiteral("first"));
    EXPECT_EQ(QuelboSavedFileAnalysis::analysisFailureMessage(QStringLiteral(" "), QStringLiteral("\n")),
              QStringLiteral("Analysis failed. Open Run to see the complete output."));
}

TEST_F(WorkspaceModelTest, AFilesProblemsGoWithItWhenItIsDeletedOrRenamedAndAfterARestart)
{
    write("a.py", "x\n");
    write("pkg/b.py", "y\n");
    write("c.py", "z\n");
    const auto problem = [this](const QString &relative) {
        QuelboProjectDiagnostic d;
        d.id = relative;
        d.filePath = file(relative);
        d.severity = QStringLiteral("error");
        d.message = QStringLiteral("bad");
        return d;
    };
    {
        QuelboProjectStore store(projectPath, false);
        QuelboProjectTaskRecord record;
        record.task = QuelboProjectTask::analyze;
        record.ok = false;
        // gone.py was deleted while the window was closed.
        record.diagnostics = QList{problem("a.py"), problem("gone.py"), problem("gone.py"), problem("pkg/b.py"), problem("c.py")};
        store.project.lastTaskResult = record;
        store.save();
    }
    const auto shownFiles = [](QuelboWorkspaceModel &model) {
        QStringList ids;
        for (const auto &d : model.results().diagnostics)
            ids << d.id;
        return ids;
    };
    auto model = makeModel();
    EXPECT_EQ(shownFiles(*model), (QStringList{"a.py", "pkg/b.py", "c.py"}));

    workspaceParts(*model).fileOperations.renameProjectItem(url("pkg"), QStringLiteral("lib"));
    EXPECT_EQ(shownFiles(*model), (QStringList{"a.py", "c.py"})) << "a folder renamed takes its files' problems";
    workspaceParts(*model).fileOperations.moveProjectItemToTrash(url("a.py"));
    ASSERT_FALSE(QFileInfo::exists(file("a.py")));
    EXPECT_EQ(shownFiles(*model), (QStringList{"c.py"}));

    // What the project keeps is what the window shows: a restart brings none of them back.
    model.reset();
    QuelboProjectStore reread(projectPath, false);
    ASSERT_TRUE(reread.project.lastTaskResult && reread.project.lastTaskResult->diagnostics);
    ASSERT_EQ(reread.project.lastTaskResult->diagnostics->size(), 1);
    EXPECT_EQ(reread.project.lastTaskResult->diagnostics->first().id, QStringLiteral("c.py"));
}

TEST_F(WorkspaceModelTest, DebugSessionEndIsWrittenToTheDebugTranscript)
{
    auto model = makeModel();
    QuelboTerminalsModel &states = workspaceParts(*model).terminalsModel;
    const auto debug = states.driverState(QuelboResultsSurface::debug, QuelboTerminalsTestDriver::key());
    debug->isRunning = true;
    workspaceParts(*model).debugger.onSessionEnd(QStringLiteral("Process exited with code 3"));
    EXPECT_FALSE(states.isRunning(QuelboResultsSurface::debug));
    EXPECT_EQ(states.output(QuelboResultsSurface::debug), QStringLiteral("Process exited with code 3\n"));

    // The pdb fallback's own session reports its end itself.
    debug->session = QuelboHelperWire::TerminalSession{"pdb", "/bin/sh", "/"};
    debug->isRunning = true;
    const qint64 revision = states.revision();
    workspaceParts(*model).debugger.onSessionEnd(QStringLiteral("ignored"));
    EXPECT_TRUE(states.isRunning(QuelboResultsSurface::debug));
    EXPECT_EQ(states.revision(), revision);
}

TEST_F(WorkspaceModelTest, TheTreeIsPublishedAfterCreation)
{
    write("src/app.py", "");
    write(".venv/lib/x.py", "");
    auto model = makeModel();
    QTRY_COMPARE(workspaceParts(*model).projectTree.roots().size(), 1);
    const QuelboFileNode &root = workspaceParts(*model).projectTree.roots().first();
    ASSERT_TRUE(root.children);
    QStringList names;
    for (const auto &child : *root.children)
        names << child.url.fileName();
    EXPECT_TRUE(names.contains(QStringLiteral("src")));
    workspaceParts(*model).projectTree.setSearchText(QStringLiteral("APP"));
    ASSERT_EQ(workspaceParts(*model).projectTree.filteredRoots().size(), 1);
}

TEST_F(WorkspaceModelTest, TeardownStopsSessionsInOrder)
{
    write("app.py", "x = 1\n");
    auto model = makeModel();
    // A stopped session leaves no place where the debugger stands.
    workspaceParts(*model).runModel.setDebugLocation(QuelboDebugLocation{url("app.py"), 1});
    terminals.calls.clear();
    model->teardown();
    EXPECT_FALSE(model->run().debugLocation);
    EXPECT_EQ(terminals.calls, (QStringList{QStringLiteral("stop terminal"), QStringLiteral("stop console"),
                                            QStringLiteral("stop debug")}));
}

TEST_F(WorkspaceModelTest, ReleaseClosesLeftoverHelperTerminalSessions)
{
    fake.route("POST", "/v1/terminal/close", FakeHelper::Response{200, R"({"ok":true})"});
    {
        auto model = makeModel();
        for (const QString &id : {QStringLiteral("s1"), QStringLiteral("s2")})
            workspaceParts(*model).terminalsModel.noteSessionOpened(id, QuelboTerminalsTestDriver::key());
        fake.clearRequests();
    }
    ASSERT_TRUE(fake.waitForRequests(2));
    QStringList closed;
    for (const auto &request : fake.requests()) {
        if (request.path == QStringLiteral("/v1/terminal/close"))
            closed << QJsonDocument::fromJson(request.body).object().value(QStringLiteral("sessionID")).toString();
    }
    closed.sort();
    EXPECT_EQ(closed, (QStringList{QStringLiteral("s1"), QStringLiteral("s2")}));
}

TEST_F(WorkspaceModelTest, HelperStatusDecidesAvailability)
{
    struct Case {
        QByteArray body;
        bool available;
    };
    for (const Case &c : {Case{R"({"ok":true,"version":"0.5.1","authenticated":true})", true},
                          Case{R"({"ok":true,"version":"0.5.1"})", false},
                          Case{R"({"ok":true,"version":"0.5.1","authenticated":false})", false}}) {
        fake.route("GET", "/v1/status", FakeHelper::Response{200, c.body});
        auto model = makeModel();
        QTRY_VERIFY(model->helper().helperStatusChecked);
        EXPECT_EQ(model->helper().helperAvailable, c.available) << c.body.constData();
        EXPECT_EQ(model->helper().helperVersion, QStringLiteral("0.5.1"));
        EXPECT_EQ(model->helper().projectNeedSnapshot.has_value(), !c.available);
        // Without a Helper the environment is never read: the status says why.
        if (!c.available) {
            EXPECT_EQ(model->helper().environmentStatus, QStringLiteral("Quelbo Helper is not running"));
        }
    }
}

TEST_F(WorkspaceModelTest, TheHelperStatusFollowsTheCheckAndTheConnection)
{
    QStringList calls;
    QuelboHelperStatusModel::Hooks hooks;
    hooks.projectSnapshot = [&calls](const std::optional<QuelboHelperClient::HelperStatus> &status) {
        calls << (status ? QStringLiteral("snapshot with status") : QStringLiteral("snapshot without status"));
        return QuelboProjectSnapshot{};
    };
    hooks.helperAvailable = [&calls] { calls << QStringLiteral("available"); };
    hooks.helperUnavailable = [&calls] { calls << QStringLiteral("unavailable"); };
    QuelboHelperStatusModel helper(*client, hooks);

    // Before the first check has answered, a connection starts nothing.
    helper.handleConnectionChange(true);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(fake.requests().isEmpty());

    fake.route("GET", "/v1/status", FakeHelper::Response{200, R"({"ok":true,"version":"0.5.1"})"});
    helper.refreshDependentState();
    QTRY_VERIFY(helper.state().helperStatusChecked);
    EXPECT_FALSE(helper.state().helperAvailable);
    EXPECT_EQ(calls, (QStringList{"snapshot with status", "unavailable"}));

    // Reached again after a check that found none: the full check runs.
    calls.clear();
    fake.route("GET", "/v1/status", FakeHelper::Response{200, R"({"ok":true,"version":"0.5.1","authenticated":true})"});
    helper.handleConnectionChange(true);
    QTRY_VERIFY(helper.state().helperAvailable);
    EXPECT_EQ(calls, QStringList{"available"});

    // Dropped: nothing is asked of the Helper, what was checked stays checked.
    calls.clear();
    fake.clearRequests();
    helper.handleConnectionChange(false);
    EXPECT_FALSE(helper.state().helperAvailable);
    EXPECT_TRUE(helper.state().helperStatusChecked);
    helper.handleConnectionChange(false);
    EXPECT_EQ(calls, QStringList{"snapshot without status"});
    QTest::qWait(50);
    EXPECT_TRUE(fake.requests().isEmpty());
}

// A required Helper update set aside keeps the Helper's features off in the
// window although the Helper answers, says why, and gives them back once
// it is lifted.
TEST_F(WorkspaceModelTest, ARequiredUpdateSetAsideKeepsTheHelpersFeaturesOff)
{
    const auto lift = qScopeGuard([] { QuelboHelperFeatureGate::shared().release(); });
    QStringList calls;
    QuelboHelperStatusModel::Hooks hooks;
    hooks.helperAvailable = [&calls] { calls << QStringLiteral("available"); };
    hooks.helperUnavailable = [&calls] { calls << QStringLiteral("unavailable"); };
    QuelboHelperStatusModel helper(*client, hooks);
    fake.route("GET", "/v1/status", FakeHelper::Response{200, R"({"ok":true,"version":"0.5.1","authenticated":true})"});
    helper.refreshDependentState();
    QTRY_VERIFY(helper.state().helperAvailable);
    EXPECT_FALSE(helper.state().helperHeldOffReason);

    calls.clear();
    QuelboHelperFeatureGate::shared().holdOff(QStringLiteral("An update is required."));
    QTRY_COMPARE(calls, QStringList{"unavailable"});
    EXPECT_FALSE(helper.state().helperAvailable);
    EXPECT_EQ(helper.state().helperHeldOffReason, QStringLiteral("An update is required."));
    // Whoever else hears the Helper answer cannot turn the features on.
    helper.reportStatus(true, QStringLiteral("0.5.1"));
    EXPECT_FALSE(helper.state().helperAvailable);
    helper.handleConnectionChange(true);
    QTest::qWait(100);
    EXPECT_FALSE(helper.state().helperAvailable);
    // A window opened meanwhile starts with them off.
    QuelboHelperStatusModel later(*client);
    EXPECT_EQ(later.state().helperHeldOffReason, QStringLiteral("An update is required."));

    calls.clear();
    QuelboHelperFeatureGate::shared().release();
    QTRY_VERIFY(helper.state().helperAvailable);
    EXPECT_FALSE(helper.state().helperHeldOffReason);
    EXPECT_EQ(calls, QStringList{"available"});
}

TEST_F(WorkspaceModelTest, BranchOperationsNeedHelperFiveOrLater)
{
    auto model = makeModel();
    struct Case {
        bool available;
        std::optional<QString> version;
        bool expected;
    };
    for (const Case &c : {Case{true, "0.5.0", true}, Case{true, "0.10.0", true}, Case{true, "0.4.9", false},
                          Case{true, std::nullopt, false}, Case{false, "0.9.0", false}}) {
        workspaceParts(*model).helperStatus.reportStatus(c.available, c.version);
        EXPECT_EQ(workspaceParts(*model).helperStatus.supportsBranchOperations(), c.expected) << c.version.value_or("none").toStdString();
    }
}

TEST_F(WorkspaceModelTest, GitRequestsDuringALoadCollapseIntoOneMore)
{
    ASSERT_TRUE(QDir().mkpath(file(".git")));
    write(".git/HEAD", "ref: refs/heads/feature/x\n");
    write(".git/config", "[remote \"origin\"]\n\turl = https://user:secret@example.com/r.git\n");
    auto model = makeModel();
    QTRY_VERIFY(!model->git().gitStatusRefreshing);
    workspaceParts(*model).gitModel.refreshStatus();
    EXPECT_TRUE(model->git().gitStatusRefreshing);
    EXPECT_EQ(model->git().gitBranch, QStringLiteral("feature/x"));
    EXPECT_EQ(model->git().gitRemoteURL, QStringLiteral("https://example.com/r.git"));
    workspaceParts(*model).gitModel.refreshStatus();
    workspaceParts(*model).gitModel.refreshStatus();
    QTRY_VERIFY(!model->git().gitStatusRefreshing);
    EXPECT_FALSE(model->git().gitRefreshRequested);
    EXPECT_FALSE(model->git().gitStatusNeedsRefresh);
}

// The window read its project as it was made: the application coming to the
// front while it starts lists nothing again, a later return does.
TEST_F(WorkspaceModelTest, ActivationWhileTheApplicationStartsReadsNothingAgain)
{
    auto session = makeSession();
    registry.activate(session.session.get());
    session.session->installApplicationActivationObserver();
    QTRY_VERIFY(!session->git().gitStatusRefreshing && !workspaceParts(*session).projectTree.isListing());
    QuelboAfterStart::begin();
    const auto settled = qScopeGuard([] {
        QuelboAfterStart::settle();
        QuelboAfterStart::used();
    });
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(workspaceParts(*session).projectTree.isListing());
    QuelboAfterStart::settle();
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(workspaceParts(*session).projectTree.isListing());
    QTRY_VERIFY(!workspaceParts(*session).projectTree.isListing());
}

TEST_F(WorkspaceModelTest, ActivationRefreshesOnlyTheActiveModel)
{
    auto a = makeSession();
    auto b = makeSession();
    registry.activate(a.session.get());
    registry.activate(b.session.get());
    registry.activate(a.session.get());
    registry.activate(b.session.get());
    EXPECT_EQ(registry.liveWorkspaces(), (QList<QuelboWorkspaceSession *>{a.session.get(), b.session.get()}));
    a.session->installApplicationActivationObserver();
    b.session->installApplicationActivationObserver();
    b.session->installApplicationActivationObserver();
    QTRY_VERIFY(!a->git().gitStatusRefreshing && !b->git().gitStatusRefreshing);
    QTRY_VERIFY(!workspaceParts(*a).projectTree.isListing() && !workspaceParts(*b).projectTree.isListing());
    ASSERT_EQ(workspaceParts(*b).projectTree.roots().size(), 1);

    QSignalSpy aRoots(a.get(), &QuelboWorkspaceModel::rootsChanged);
    QSignalSpy bRoots(b.get(), &QuelboWorkspaceModel::rootsChanged);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(workspaceParts(*b).projectTree.isListing());
    EXPECT_FALSE(workspaceParts(*a).projectTree.isListing());
    QTRY_COMPARE(bRoots.count(), 1);
    EXPECT_EQ(aRoots.count(), 0);

    // Closing the active window leaves the registry and no one to refresh.
    b.session->teardown();
    EXPECT_EQ(registry.activeWorkspace(), nullptr);
    EXPECT_EQ(registry.liveWorkspaces(), (QList<QuelboWorkspaceSession *>{a.session.get()}));
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(workspaceParts(*a).projectTree.isListing());
    EXPECT_FALSE(workspaceParts(*b).projectTree.isListing());

    // A model released without teardown leaves a dead entry the next activate drops.
    auto c = makeSession();
    registry.activate(c.session.get());
    c.reset();
    EXPECT_EQ(registry.activeWorkspace(), nullptr);
    registry.activate(a.session.get());
    EXPECT_EQ(registry.entryCount(), 1);
}
