/*
 * Performs app intents on real workspace sessions of temporary projects and compares the answer or
 * failure that comes back. The fixture notes two recent projects, alpha and beta, and gives the
 * intents an environment whose callbacks record activations and MCP state. A test calls open() for
 * a project that should already have a window; for others the router's action makes the session
 * after windowDelayMs. resultOf() runs the event loop while it waits, so that such a session can
 * appear. Sessions meet the intents through the shared registry, where the one opened last is
 * active. The last test enters through QuelboIntentCommand, with lambdas as the prompts.
 */
#include "ShellFixture.h"
#include "tests/support/OfflineHelperClient.h"

#include "apps/quelbo/shell/QuelboApplicationController.h"
#include "apps/quelbo/shell/QuelboIntents.h"
#include "apps/quelbo/shell/QuelboIntentCommand.h"
#include "apps/quelbo/shell/QuelboWindowRouter.h"
#include "apps/quelbo/workspace/chrome/model/QuelboProjectNeed.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"

#include <QTest>
#include <QTimer>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

// Failures print as the user reads them.
void PrintTo(const QuelboAppIntentResult &result, std::ostream *out)
{
    *out << (result ? "answer: " + result->toStdString()
                    : "failure: " + quelboAppIntentFailureDescription(result.error()).toStdString());
}

namespace {

using Kind = QuelboIntentError::Kind;

// Intents against real workspace models of temporary projects; the window
// manager is played by the router's open action, which makes a model for
// the folder (at once, later, or never).
class AppIntentsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        alpha = makeFolder("code/alpha");
        beta = makeFolder("code/beta");
        // Alpha is noted before beta, which makes beta the last project for
        // QuelboOpenLastProjectIntent.
        recent->noteOpened(alpha);
        recent->noteOpened(beta);
        // The request is recorded before the delay is looked at, so opened also lists folders that
        // never get a window. The delay is read at the time of the call, which lets a test set it
        // after SetUp().
        router.openProjectAction = [this](const QString &folder) {
            opened.append(folder);
            if (windowDelayMs < 0)
                return;
            // Even a delay of 0 goes through the event loop, so the session is registered after
            // this action has returned, while the intent is waiting.
            QTimer::singleShot(windowDelayMs, [this, folder] { open(folder); });
        };
        // The services and the environment hold plain pointers to members of the fixture, so the
        // delegate built from them must not outlive those members.
        QuelboApplicationServices services;
        services.helperClient = &offlineHelperClient();
        services.recentProjects = recent.get();
        services.router = &router;
        services.registry = &registry;
        services.activateProject = [](const QString &) -> std::expected<void, QString> { return {}; };
        delegate = std::make_unique<QuelboApplicationController>(services);

        environment.entities = {recent.get(), catalog.get(), nullptr};
        environment.registry = &registry;
        // Looks the delegate up at each call, so a test can put a lambda that returns null in its
        // place.
        environment.delegate = [this] { return delegate.get(); };
        environment.activateApplication = [this] { ++activations; };
        environment.writeMCPState = [this](const QUrl &project, const std::optional<QUrl> &selected) {
            mcpStates.append({project, selected});
        };
        environment.waitIntervalMs = 5;
    }
    void TearDown() override
    {
        // Sessions go first, while the registry they were given still exists, then the delegate,
        // which points to the recent projects, and last the parts of the base class.
        sessions.clear();
        delegate.reset();
        ShellTest::TearDown();
    }
    // A project window's session, registered as a shown window registers it.
    QuelboWorkspaceSession &open(const QString &folder, bool toolchainHasEverything = true)
    {
        // Stands in for a window by making a session and activating it in the registry, so the
        // newest call decides which session is active. The toolchain gives the same answer for
        // each capability: true means that nothing is missing, false makes tests and analysis need
        // the Helper.
        QuelboWorkspaceSession::Services services;
        services.model.helperClient = &offlineHelperClient();
        services.registry = &registry;
        services.execution.toolchainHas = [toolchainHasEverything](QuelboToolchainCapability) {
            return toolchainHasEverything;
        };
        auto session = std::make_unique<QuelboWorkspaceSession>(QUrl::fromLocalFile(folder), services);
        registry.activate(session.get());
        sessions.push_back(std::move(session));
        // The reference stays valid when more sessions are added, because a growing vector moves
        // the pointers and not the sessions.
        return *sessions.back();
    }
    QuelboProjectEntity entity(const QString &name)
    {
        // Reads the current list at each call. A name that isn't found is recorded as a failure
        // and gives an empty entity, since ASSERT macros can't be used in a function that returns
        // a value.
        for (const QuelboProjectEntity &e : QuelboProjectEntity::allEntities(environment.entities))
            if (e.name == name)
                return e;
        ADD_FAILURE() << "no entity " << name.toStdString();
        return {};
    }
    static QuelboAppIntentResult resultOf(QFuture<QuelboAppIntentResult> future)
    {
        // Waits by running the event loop. Blocking on the future at once would keep the timer
        // that opens a project from firing on this same thread.
        EXPECT_TRUE(QTest::qWaitFor([&future] { return future.isFinished(); }, 60000));
        return future.result();
    }
    static void select(QuelboWorkspaceModel &model, const std::optional<QString> &path)
    {
        // No tab open selects nothing.
        const QList<QUrl> open = workspaceParts(model).editorTabs.openFiles();
        // Goes through a copy of the list, as closing a tab changes the set of open files. After
        // the loop no tab is open, so a missing path leaves nothing selected.
        for (const QUrl &tab : open)
            workspaceParts(model).editorTabs.closeFileWithoutSaving(tab);
        if (path)
            workspaceParts(model).editorTabs.openFile(QUrl::fromLocalFile(*path));
    }

    QString alpha, beta;
    QuelboWindowRouter router;
    QuelboWorkspaceRegistry registry;
    std::unique_ptr<QuelboApplicationController> delegate;
    QuelboAppIntentEnvironment environment;
    std::vector<std::unique_ptr<QuelboWorkspaceSession>> sessions;
    // Folders asked for through the router, in order. It stays empty when a session was already
    // there.
    QStringList opened;
    // Milliseconds until a requested project has its session: 0 means the next turn of the event
    // loop, a negative number means never.
    int windowDelayMs = 0;
    int activations = 0;
    // The project and the selected file of each MCP write, in the order of the calls.
    QList<std::pair<QUrl, std::optional<QUrl>>> mcpStates;
};

// Wraps a kind in the failure type the results carry, which can also hold a
// QuelboProjectFileError.
QuelboAppIntentFailure own(Kind kind) { return QuelboIntentError::of(kind); }

} // namespace

TEST_F(AppIntentsTest, AnOpenProjectIsMadeCurrentWithoutAnOpenRequest)
{
    // The window's folder differs only in what standardizing removes.
    QuelboWorkspaceSession &window = open(alpha + "/./");
    // Opened second, so beta is active when the intent starts. The check of activeWorkspace()
    // below would prove nothing if alpha were active already.
    open(beta);
    select(window.model(), alpha + "/main.py");
    EXPECT_EQ(resultOf(QuelboOpenProjectIntent{entity("alpha")}.perform(environment)),
              QuelboAppIntentResult("Opened alpha in Quelbo."));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(registry.activeWorkspace(), &window);
    EXPECT_EQ(activations, 1);
    ASSERT_EQ(mcpStates.size(), 1);
    // The write carries the file selected in alpha's own window, although beta was the active one
    // before.
    EXPECT_EQ(mcpStates.constFirst().second, QUrl::fromLocalFile(alpha + "/main.py"));
    EXPECT_TRUE(window.hasApplicationActivationObserver());
}

TEST_F(AppIntentsTest, AClosedProjectIsOpenedOnceAndWaitedFor)
{
    // Much longer than the wait interval of 5 ms, so the intent finds no session at first. The
    // single entry in opened then shows that it waited without asking again.
    windowDelayMs = 40;
    EXPECT_EQ(resultOf(QuelboOpenLastProjectIntent{}.perform(environment)),
              QuelboAppIntentResult("Opened beta in Quelbo."));
    EXPECT_EQ(opened, QStringList{beta});
    ASSERT_EQ(registry.liveWorkspaces().size(), 1);
    EXPECT_EQ(registry.activeWorkspace(), registry.liveWorkspaces().constFirst());
    EXPECT_EQ(mcpStates.size(), 1);
}

TEST_F(AppIntentsTest, AWindowThatNeverRegistersEndsTheWaitWithWorkspaceUnavailable)
{
    // The request is recorded but no session follows, so the wait has to end by itself.
    windowDelayMs = -1;
    EXPECT_EQ(resultOf(QuelboRunTestsIntent{entity("alpha")}.perform(environment)),
              std::unexpected(own(Kind::workspaceUnavailable)));
    EXPECT_EQ(opened, QStringList{alpha});
}

TEST_F(AppIntentsTest, MissingProjectsAndAMissingDelegateFail)
{
    QuelboProjectEntity gone = entity("alpha");
    // The name still says alpha, so the failure shows that the project is looked up by its
    // identifier.
    gone.id = QStringLiteral("not-a-project");
    EXPECT_EQ(resultOf(QuelboOpenProjectIntent{gone}.perform(environment)),
              std::unexpected(own(Kind::projectUnavailable)));

    QuelboAppIntentEnvironment noDelegate = environment;
    // A copy is changed, so the checks further down still have the delegate.
    noDelegate.delegate = [] { return static_cast<QuelboApplicationController *>(nullptr); };
    EXPECT_EQ(resultOf(QuelboOpenProjectIntent{entity("alpha")}.perform(noDelegate)),
              std::unexpected(own(Kind::appUnavailable)));
    EXPECT_TRUE(opened.isEmpty());

    // Without any recent project, the last one is unavailable too.
    recent->remove(recent->bookmarkIDs().at(0));
    // The list is read again because the removal above moved the remaining project to index 0.
    recent->remove(recent->bookmarkIDs().at(0));
    EXPECT_EQ(resultOf(QuelboOpenLastProjectIntent{}.perform(environment)),
              std::unexpected(own(Kind::projectUnavailable)));
}

TEST_F(AppIntentsTest, CreatingAPythonFileTrimsAddsTheExtensionAndNumbersATakenName)
{
    // With a session already registered, the cases don't go through the router.
    open(alpha);
    writeFile(alpha + "/taken.py", "print('kept')\n");
    // " report \n" is trimmed to report and gains .py. Main.PY already has the extension in other
    // letters and keeps its spelling. For taken the file taken.py exists, so the number 1 is
    // added. A slash, a colon or nothing but spaces is refused before a file is made.
    const struct {
        QString requested;
        QuelboAppIntentResult answer;
        QString createdFile;
    } cases[] = {
        {" report \n", "Created report.py in alpha.", "report.py"},
        {"Main.PY", "Created Main.PY in alpha.", "Main.PY"},
        {"taken", "Created taken_1.py in alpha.", "taken_1.py"},
        {"a/b", std::unexpected(own(Kind::invalidFileName)), {}},
        {"c:d", std::unexpected(own(Kind::invalidFileName)), {}},
        {"   ", std::unexpected(own(Kind::invalidFileName)), {}},
        // The workspace's own refusal passes through unchanged.
        {QStringLiteral("nul") + QChar(0) + QStringLiteral("name"),
         std::unexpected(QuelboProjectFileError{QuelboProjectFileError::Kind::invalidFileName, {}}), {}},
    };
    for (const auto &c : cases) {
        // Taken anew for each case, since files made by earlier cases stay in the folder. What is
        // left after removing these names is what this case added, and for a refused name that
        // must be nothing.
        const QStringList before = QDir(alpha).entryList(QDir::Files);
        EXPECT_EQ(resultOf(QuelboCreatePythonFileIntent{entity("alpha"), c.requested}.perform(environment)), c.answer)
            << c.requested.toStdString();
        QStringList added = QDir(alpha).entryList(QDir::Files);
        for (const QString &name : before)
            added.removeAll(name);
        EXPECT_EQ(added, c.createdFile.isEmpty() ? QStringList() : QStringList{c.createdFile}) << c.requested.toStdString();
    }
    // The numbered name must leave the file that held the name as it was.
    EXPECT_EQ(readFile(alpha + "/taken.py"), "print('kept')\n");
    EXPECT_EQ(readFile(alpha + "/taken_1.py"), "# New Python file\n");
}

TEST_F(AppIntentsTest, RunningTheCurrentFileNeedsAPythonFileSelected)
{
    QuelboWorkspaceModel &window = open(alpha).model();
    // Having nothing selected and having a file of another type selected end in the same failure,
    // and neither starts a run.
    for (const std::optional<QString> &selected : {std::optional<QString>(), std::optional(alpha + "/notes.txt")}) {
        select(window, selected);
        EXPECT_EQ(resultOf(QuelboRunCurrentFileIntent{entity("alpha")}.perform(environment)),
                  std::unexpected(own(Kind::noPythonFile)));
        EXPECT_FALSE(window.run().isRunning);
    }
}

TEST_F(AppIntentsTest, TestsAndAnalysisReportWhatTheProjectNeedsOrWhatAlreadyRuns)
{
    // Without the toolchain's test and analysis tools, the Helper is needed.
    QuelboWorkspaceModel &bare = open(alpha, false).model();
    // Built from the same QuelboProjectNeed that words the message for the user, so the test
    // compares the need and not a copied sentence.
    const QString helperNeeded = QuelboProjectNeed::helper(QuelboProjectNeedAction::tests().displayName()).message();
    EXPECT_EQ(resultOf(QuelboRunTestsIntent{entity("alpha")}.perform(environment)),
              std::unexpected(QuelboAppIntentFailure(QuelboIntentError::actionUnavailable(helperNeeded))));
    EXPECT_FALSE(bare.results().testsRunning);
    const auto analysis = resultOf(QuelboAnalyzeProjectIntent{entity("alpha")}.perform(environment));
    // Reading error() from a result that holds an answer is undefined, so the test stops here if
    // there was no failure.
    ASSERT_FALSE(analysis);
    EXPECT_EQ(std::get<QuelboIntentError>(analysis.error()).kind, Kind::actionUnavailable);
    EXPECT_TRUE(quelboAppIntentFailureDescription(analysis.error()).startsWith("Set up the optional Quelbo Helper"));
    EXPECT_FALSE(bare.results().runningProjectTask);

    // What already runs is answered, and nothing second is started.
    QuelboWorkspaceSession &busySession = open(beta);
    QuelboWorkspaceModel &busy = busySession.model();
    // The running state is set directly on the results, without starting a test run or a compile.
    workspaceParts(busy).toolResults.setTestsRunning(true);
    workspaceParts(busy).toolResults.beginProjectTask(QuelboProjectTask::compile);
    EXPECT_EQ(resultOf(QuelboRunTestsIntent{entity("beta")}.perform(environment)),
              QuelboAppIntentResult("Tests are already running in beta."));
    EXPECT_EQ(resultOf(QuelboAnalyzeProjectIntent{entity("beta")}.perform(environment)),
              QuelboAppIntentResult("Another project action is already running in beta."));
    // Still compile: the refused analysis didn't take the place of the task that was running.
    EXPECT_EQ(busy.results().runningProjectTask, QuelboProjectTask::compile);

    // With nothing needed and nothing running, both start and answer at once.
    QuelboWorkspaceModel &idle = open(beta).model();
    // Beta has two sessions at this point. Tearing down the busy one leaves the idle one for the
    // intents; otherwise they could still answer that something is running.
    busySession.teardown();
    EXPECT_EQ(resultOf(QuelboAnalyzeProjectIntent{entity("beta")}.perform(environment)),
              QuelboAppIntentResult("Started analyzing beta."));
    EXPECT_EQ(idle.results().runningProjectTask, QuelboProjectTask::analyze);
    // Asked for right after the analysis, without waiting for it to end: a running project task
    // doesn't keep the tests from starting.
    EXPECT_EQ(resultOf(QuelboRunTestsIntent{entity("beta")}.perform(environment)),
              QuelboAppIntentResult("Started the tests in beta."));
    EXPECT_TRUE(idle.results().testsRunning);
}

TEST_F(AppIntentsTest, CommandsNameProjectsByIdentifierFolderOrNameAndAskForWhatIsMissing)
{
    open(alpha);
    const QuelboProjectEntity a = entity("alpha");
    // The same project by identifier, by full path, by a path relative to the given folder, and by
    // name without regard to case.
    for (const QString &argument : {a.id, alpha, QStringLiteral("code/alpha"), QStringLiteral("ALPHA")})
        EXPECT_EQ(QuelboIntentCommand::resolveProject(argument, home.path(), environment.entities), a)
            << argument.toStdString();
    // The beginning of a name isn't enough to pick a project.
    EXPECT_FALSE(QuelboIntentCommand::resolveProject("alp", home.path(), environment.entities));

    QStringList asked;
    QuelboIntentPrompts prompts;
    // Takes the last choice. The answer below names alpha, which was opened before beta and so
    // comes after it in the list.
    prompts.chooseProject = [&](const QString &title, const QList<QuelboProjectEntity> &choices) {
        asked.append(title + ": " + QString::number(choices.size()));
        return std::optional(choices.constLast());
    };
    prompts.askText = [&](const QString &title, const QString &prompt) {
        asked.append(title + ": " + prompt);
        return std::optional<QString>("from_prompt");
    };
    EXPECT_EQ(resultOf(QuelboIntentCommand::run("create-python-file", {}, home.path(), environment, prompts)),
              QuelboAppIntentResult("Created from_prompt.py in alpha."));
    // The project is asked for first and the file name second.
    EXPECT_EQ(asked, (QStringList{"Create Python File: 2", "Create Python File: What should the Python file be called?"}));

    // An empty answer to a prompt counts as cancelling. The project is given as an argument here,
    // so the file name is the one thing left to ask.
    prompts.askText = [](const QString &, const QString &) { return std::optional<QString>(); };
    EXPECT_EQ(resultOf(QuelboIntentCommand::run("create-python-file", {"alpha"}, home.path(), environment, prompts)),
              std::unexpected(own(Kind::cancelled)));
    // A project that was named but isn't known fails at once. Falling back to the prompt would
    // have picked alpha.
    EXPECT_EQ(resultOf(QuelboIntentCommand::run("run-tests", {"nowhere"}, home.path(), environment, prompts)),
              std::unexpected(own(Kind::projectUnavailable)));
    // For an unknown command the failure text lists how to call the known ones.
    const auto unknown = resultOf(QuelboIntentCommand::run("fly", {}, home.path(), environment, prompts));
    ASSERT_FALSE(unknown);
    EXPECT_TRUE(quelboAppIntentFailureDescription(unknown.error()).contains("quelbo --intent open-last-project"));
}
