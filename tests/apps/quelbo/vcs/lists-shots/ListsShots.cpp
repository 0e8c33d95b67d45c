// The lists over item models photographed as a user sees them: installed
// packages with versions and updates, the commit panel's included and
// conflicted changes, a file's local history, the problems of two files
// (one folded), and the Git log of the stand-in Helper, the services
// sidebar over a fake docker; each with a row chosen from the keyboard.
#include "tests/apps/quelbo/environment/services/FakeDockerClient.h"

#include "apps/quelbo/environment/packages/QuelboPackagesSurface.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "apps/quelbo/environment/services/QuelboCloudResourceColumn.h"
#include "apps/quelbo/environment/services/QuelboServicesSidebar.h"
#include "apps/quelbo/environment/services/QuelboServicesSurface.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperSocketTransport.h"
#include "apps/quelbo/vcs/views/QuelboCommitPanelRegistration.h"
#include "apps/quelbo/vcs/views/QuelboGitLogSurfaceRegistration.h"
#include "apps/quelbo/vcs/views/QuelboGitWorkingTreeDiffView.h"
#include "apps/quelbo/vcs/views/QuelboLocalHistoryView.h"
#include "apps/quelbo/workspace/panels/QuelboProblemsSurface.h"
#include "apps/quelbo/workspace/panels/QuelboWorkspacePanels.h"
#include "apps/quelbo/workspace/model/QuelboToolResultsModel.h"
#include "apps/quelbo/vcs/model/QuelboGitController.h"
#include "tests/apps/helper/StandInHelper.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "tests/support/ShotSupport.h"

#include "PanelsShots.h"

#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

using ShotSupport::settle;
using ShotSupport::shot;

namespace {

// Runs one git command in the folder and blocks until it ends, for at most 30 seconds. The result
// is true only for exit code 0; a git that cannot start or runs past the limit gives false, since
// the exit code is read only after a finished wait.
bool run(const QString &folder, const QStringList &arguments)
{
    QProcess git;
    git.setWorkingDirectory(folder);
    git.start(QStringLiteral("git"), arguments);
    return git.waitForFinished(30000) && git.exitCode() == 0;
}

// Takes the file relative to the folder and derives the absolute path from it: "src/app.py" under
// ".../shop-api" gives ".../shop-api/src/app.py", while relativePath keeps the short form.
QuelboProjectDiagnostic diagnostic(const QString &id, const QString &folder, const QString &file, int line, int column,
                                   const QString &severity, const QString &message)
{
    QuelboProjectDiagnostic made;
    made.id = id;
    made.filePath = folder + u'/' + file;
    made.relativePath = file;
    made.line = line;
    made.column = column;
    made.severity = severity;
    made.message = message;
    return made;
}

} // namespace

int main(int argc, char **argv)
{
    // Filled in only when unset or empty, so a caller can point the program at other resources. It
    // comes before the program object so that the value is in place from the start.
    if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
        qputenv("QUELBO_RESOURCES", QByteArray(QUELBO_BINARY_DIR) + "/share/quelbo");
    ShotSupport::Program program(argc, argv);
    const QString home = program.home.path();
    const QString project = home + QStringLiteral("/Projects/shop-api");
    // One call makes the project folder and its src folder, as mkpath also creates missing
    // parents.
    QDir().mkpath(project + QStringLiteral("/src"));
    // These files stand behind the change list further down. That list also names setup.cfg, which
    // is not written here because it is shown as deleted, and README.rst, which is only the old
    // name of a renamed file.
    for (const char *name : {"src/app.py", "src/models.py", "README.md", "pyproject.toml", "src/views.py"})
        ShotSupport::write(project + u'/' + QString::fromLatin1(name), "x = 1\n");

    // No Helper: what the lists show is handed to the models directly.
    QuelboHelperClient client(std::make_shared<QuelboHelperSocketTransport>([home] {
        // The endpoint is built each time the transport asks for it, from a copy of the home path.
        // Nothing here creates a socket at that path, and startOnDemand is off so that no Helper
        // is launched to serve it.
        QuelboHelperEndpoint endpoint;
        endpoint.socketPath = home + QStringLiteral("/no-helper");
        endpoint.startOnDemand = false;
        return endpoint;
    }));
    // The services hold plain addresses of the client, the registry and the defaults store. These
    // are declared before the sessions that use them, so they are destroyed after them; keep that
    // order.
    QuelboWorkspaceRegistry registry;
    QuelboSettingsStore defaults(home + QStringLiteral("/defaults.json"));
    QuelboWorkspaceSession::Services services;
    services.model.helperClient = &client;
    services.model.defaults = &defaults;
    // Automatic saving is answered with a fixed no, so the pictures do not depend on a stored
    // setting.
    services.model.autoSave = [] { return false; };
    services.registry = &registry;
    QuelboWorkspaceSession session(QUrl::fromLocalFile(project), services);

    // The window's own check finds no Helper first; the lists are filled after it.
    ShotSupport::waitFor([&] { return session.model().helper().helperStatusChecked; });
    settle();
    QList<QuelboHelperWire::PythonPackage> packages;
    // Each row is a name and two versions, passed on in this order. The two versions differ only
    // for fastapi (0.109.0 and 0.110.1) and pydantic (2.6.1 and 2.6.4), so those two rows stand
    // for packages with an update and the other eight for current ones.
    const char *names[][3] = {{"certifi", "2024.2.2", "2024.2.2"}, {"charset-normalizer", "3.3.2", "3.3.2"},
                              {"fastapi", "0.109.0", "0.110.1"},   {"idna", "3.6", "3.6"},
                              {"pydantic", "2.6.1", "2.6.4"},      {"requests", "2.31.0", "2.31.0"},
                              {"starlette", "0.36.3", "0.36.3"},   {"typing_extensions", "4.10.0", "4.10.0"},
                              {"urllib3", "2.2.1", "2.2.1"},       {"uvicorn", "0.27.1", "0.27.1"}};
    for (const auto &name : names)
        packages.append({QString::fromLatin1(name[0]), QString::fromLatin1(name[1]), QString::fromLatin1(name[2])});
    workspaceParts(session.model()).helperStatus.setPackages(packages);

    QuelboPackagesSurface surface({session.services().packages(), workspaceParts(session.model()).helperStatus, session.model().projectURL()});
    surface.setSelectedTab(QuelboPackagesTab::installed);
    surface.resize(980, 340);
    surface.show();
    settle();
    shot(surface).save(program.options.prefix() + QStringLiteral("packages-installed.png"));
    // The keyboard moved to "pydantic": selected, with its details loading.
    surface.installedList()->setFocus();
    // The number of presses is tied to the order of the table above, where pydantic is the fifth
    // of ten rows. Adding or moving a package before it changes which row ends up selected in the
    // picture.
    for (int k = 0; k < 5; ++k)
        QTest::keyClick(surface.installedList(), Qt::Key_Down);
    settle();
    shot(surface).save(program.options.prefix() + QStringLiteral("packages-keyboard.png"));
    // An install asked in a folder not trusted, answered Don't Trust.
    session.services().packages().installPackage(QStringLiteral("six"));
    // The answer belongs to the question raised by the install request just before it, so the two
    // calls must stay in this order.
    session.services().packages().answerFolderTrust(false);
    surface.setSelectedTab(QuelboPackagesTab::pypi);
    settle();
    shot(surface).save(program.options.prefix() + QStringLiteral("packages-install-not-trusted.png"));

    auto &workingTree = session.services().workingTree();
    workingTree.applyGitStatus({{QStringLiteral(" M"), QStringLiteral("src/app.py"), {}},
                                {QStringLiteral(" M"), QStringLiteral("src/models.py"), {}},
                                {QStringLiteral("??"), QStringLiteral("src/views.py"), {}},
                                {QStringLiteral("UU"), QStringLiteral("pyproject.toml"), {}},
                                {QStringLiteral(" D"), QStringLiteral("setup.cfg"), {}},
                                {QStringLiteral("R "), QStringLiteral("README.md"), QStringLiteral("README.rst")}});
    // Selected after the status is applied, because the paths come from it. Two of the six are
    // included, so the panel shows included and left-out changes together; the renamed file is
    // addressed by its new name.
    workingTree.setGitPathSelected(QStringLiteral("src/app.py"), true);
    workingTree.setGitPathSelected(QStringLiteral("README.md"), true);
    QuelboCommitPanel panel(commitPanelModels(session));
    panel.resize(320, 420);
    panel.show();
    panel.changeList()->setFocus();
    QTest::keyClick(panel.changeList(), Qt::Key_Down);
    QTest::keyClick(panel.changeList(), Qt::Key_Down);
    settle();
    shot(panel).save(program.options.prefix() + QStringLiteral("commit-changes.png"));
    panel.hide();

    // A file's local history: four saved versions, the second chosen from
    // the keyboard and compared with the current text.
    const QUrl historyFile = QUrl::fromLocalFile(project + QStringLiteral("/src/app.py"));
    // The selection callback below changes this listing through a reference and hands it to the
    // view again, so it has to live as long as the view can call back.
    QuelboLocalHistoryListing listing;
    listing.fileURL = historyFile;
    listing.path = QStringLiteral("src/app.py");
    listing.currentContent = QStringLiteral("def total(items):\n    return sum(i.price for i in items)\n");
    // Builds the versions from newest to oldest. For k from 0 to 3 the hashes begin with 5, 6, 7
    // and 8, the times are 10:20:30, 10:17:30, 10:14:30 and 10:11:30, and the saved function
    // returns k. The differing first digit keeps the hashes unique, which the lookup by hash
    // relies on.
    for (int k = 0; k < 4; ++k)
        listing.snapshots << QuelboLocalHistorySnapshot{QStringLiteral("%1a9c3e7f01b2d4").arg(k + 5), QDateTime(QDate(2026, 3, 4), QTime(10, 20 - 3 * k, 30)),
                                                        QStringLiteral("def total(items):\n    return %1\n").arg(k)};
    // The newest version starts out selected but without a diff, since a diff is only made when
    // the callback below runs.
    listing.selectedID = listing.snapshots.first().contentHash;
    QuelboLocalHistoryView::Actions historyActions;
    // The actions are needed to construct the view, yet the callback needs the view. The pointer
    // breaks that circle: it is set right after construction and before the first key press, and
    // the callback must not run earlier.
    QuelboLocalHistoryView *historyView = nullptr;
    // Does the part of the owner of the view: notes the chosen hash, compares that version with
    // the current text and sets the whole state anew. Choosing the second row passes the hash
    // beginning with 6, so the diff runs from "return 1", saved at 10:17:30, to the sum over the
    // items. A hash that matches no version leaves the earlier diff in place.
    historyActions.selectSnapshot = [&](const QString &hash) {
        listing.selectedID = hash;
        // The constant view of the list keeps the loop from detaching it. The content of a version
        // is optional and is read without a check, which holds here because the loop above gives
        // one to each version.
        for (const auto &snapshot : std::as_const(listing.snapshots))
            if (snapshot.contentHash == hash)
                listing.diff = QuelboGitWorkingTreeDiff(historyFile, listing.path, QuelboLocalHistoryView::savedAtText(snapshot.savedAt),
                                                        *snapshot.content, listing.currentContent);
        historyView->setState(QuelboLocalHistoryState::loaded(listing));
    };
    historyActions.close = [] {};
    historyActions.restoreSnapshot = [](const QString &) {};
    QuelboLocalHistoryView versions(QuelboLocalHistoryState::loaded(listing), QuelboChromeColors::current(nullptr), historyActions);
    historyView = &versions;
    versions.resize(900, 300);
    versions.show();
    versions.snapshotList()->setFocus();
    QTest::keyClick(versions.snapshotList(), Qt::Key_Down);
    settle();
    shot(versions).save(program.options.prefix() + QStringLiteral("local-history.png"));
    versions.hide();

    // A working-tree diff whose long lines scroll sideways, scrolled part way.
    const QString longOriginal = QStringLiteral("def total(items):\n    return sum(item.price * item.quantity for item in items if item.available and not item.reserved)  # the sum of what can be sold now\n");
    // Both lines differ from the original, so each appears as a change, and the second is long in
    // both texts. Keep it wider than the 900 pixel view, or there is nothing to scroll.
    const QString longWorking = QStringLiteral("def total(items, tax=0.2):\n    return round(sum(item.price * item.quantity * (1 + tax) for item in items if item.available and not item.reserved), 2)  # with tax\n");
    QuelboGitWorkingTreeDiffView diffView(
        QuelboGitWorkingTreeDiffState::loaded(QuelboGitWorkingTreeDiff(historyFile, QStringLiteral("src/app.py"), QStringLiteral("src/app.py"),
                                                                       longOriginal, longWorking)),
        QuelboChromeColors::current(nullptr), [] {},
        {QStringLiteral("Working Tree Diff"), QStringLiteral("HEAD"), QStringLiteral("Working Tree")}, true);
    diffView.resize(900, 200);
    diffView.show();
    settle();
    shot(diffView).save(program.options.prefix() + QStringLiteral("diff-long-lines.png"));
    // The bar is looked up by its object name, after the view was shown and settled so that its
    // range fits the laid-out text. Half the maximum puts the view between both ends. If the name
    // changes, the lookup gives null and the second picture comes out unscrolled.
    if (auto *sideways = diffView.findChild<QScrollBar *>(QStringLiteral("diffSideways")))
        sideways->setValue(sideways->maximum() / 2);
    settle();
    shot(diffView).save(program.options.prefix() + QStringLiteral("diff-long-lines-scrolled.png"));
    diffView.hide();

    // Four problems in three files: two in src/app.py and one each in src/models.py and
    // src/views.py. The row number clicked below depends on this grouping and order.
    workspaceParts(session.model()).toolResults.setDiagnostics(
        {diagnostic(QStringLiteral("1"), project, QStringLiteral("src/app.py"), 12, 5, QStringLiteral("error"),
                    QStringLiteral("\"Sessoin\" is not defined")),
         diagnostic(QStringLiteral("2"), project, QStringLiteral("src/app.py"), 30, 9, QStringLiteral("warning"),
                    QStringLiteral("Import \"yaml\" could not be resolved from source")),
         diagnostic(QStringLiteral("3"), project, QStringLiteral("src/models.py"), 4, 1, QStringLiteral("warning"),
                    QStringLiteral("\"List\" is deprecated")),
         diagnostic(QStringLiteral("4"), project, QStringLiteral("src/views.py"), 18, 14, QStringLiteral("error"),
                    QStringLiteral("Argument of type \"str\" cannot be assigned to parameter \"limit\" of type \"int\""))});
    QuelboProblemsSurface problems(problemsSurfaceModels(session));
    problems.resize(420, 240);
    problems.show();
    problems.refreshNow();
    // File headings count as rows. Row 0 is src/app.py, rows 1 and 2 are its problems, so row 3 is
    // the next heading. Another problem in src/app.py would move that heading to row 4.
    problems.clickRow(3); // folds src/models.py
    problems.list()->setFocus();
    // End goes to the last row, the problem in src/views.py, which lies beyond the folded file.
    QTest::keyClick(problems.list(), Qt::Key_End);
    settle();
    shot(problems).save(program.options.prefix() + QStringLiteral("problems.png"));
    problems.hide();

    // Passes on the session as filled so far, with its packages, changes and problems, so moving
    // this call earlier would change what the panels have to show.
    shootPanels(session, project, program.options.prefix());

    // The Git log of a small history, through the stand-in Helper.
    StandInHelper helper;
    const QString history = home + QStringLiteral("/Projects/history");
    QDir().mkpath(history);
    // Naming the first branch keeps the result independent of the default branch set on the
    // machine.
    run(history, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    // The identity is stored in the repository itself, so the commits below need none from the
    // user's own git settings.
    run(history, {QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Ada Lovelace")});
    run(history, {QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("ada@example.com")});
    const QStringList subjects{QStringLiteral("Start the shop API"), QStringLiteral("Add the order model"),
                               QStringLiteral("Validate order totals"), QStringLiteral("List orders by customer"),
                               QStringLiteral("Fix the rounding of discounts"), QStringLiteral("Document the endpoints")};
    // The number written changes from 0 to 5, so each round has something to commit. With
    // unchanged content git would refuse the commit, and the wait for six commits below would not
    // be met.
    for (int k = 0; k < subjects.size(); ++k) {
        ShotSupport::write(history + QStringLiteral("/app.py"), QByteArray("value = ") + QByteArray::number(k) + '\n');
        run(history, {QStringLiteral("add"), QStringLiteral("-A")});
        run(history, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), subjects[k]});
    }
    // The Helper finds the fake docker of the services tests on its PATH.
    const QString tools = home + QStringLiteral("/tools");
    QDir().mkpath(tools);
    ShotSupport::write(tools + QStringLiteral("/docker"), kFakeDocker);
    // The execute permission is what lets a search of the PATH find the script as a command.
    QFile::setPermissions(tools + QStringLiteral("/docker"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tools folder comes first, so "docker" resolves to the fake even where a real one is
    // installed, while git is still found in the system folders.
    environment.insert(QStringLiteral("PATH"), tools + QStringLiteral(":/usr/bin:/bin"));
    environment.insert(QStringLiteral("FAKE_DOCKER_LOG"), tools + QStringLiteral("/docker.log"));
    // A process takes its environment when it starts, so this must come before the start of the
    // Helper.
    helper.process().setProcessEnvironment(environment);
    if (!helper.start())
        return 1;
    QuelboWorkspaceSession::Services withHelper = services;
    withHelper.model.helperClient = &helper.client();
    QuelboWorkspaceSession logSession(QUrl::fromLocalFile(history), withHelper);
    QuelboGitLogSurface log(gitLogSurfaceModels(logSession));
    log.resize(900, 300);
    log.show();
    // Waits for the count and for the last commit itself, index 5 of six, because a known count
    // alone does not show that the rows can be read.
    ShotSupport::waitFor([&] {
        const auto &git = logSession.services().git();
        return git.state().gitCommitCount == subjects.size() && git.gitCommitAt(subjects.size() - 1);
    });
    settle();
    log.commitList()->setFocus();
    QTest::keyClick(log.commitList(), Qt::Key_Down);
    QTest::keyClick(log.commitList(), Qt::Key_Down);
    // The diff of the selected commit arrives later than the key press. Each commit touches the
    // line "value = ...", so the word appears whichever commit was chosen.
    ShotSupport::waitFor([&] { return logSession.services().git().state().selectedGitCommitDiff.contains(u"value"); });
    // Brings the surface up to the state just waited for, before the picture is taken.
    log.refreshNow();
    settle();
    shot(log).save(program.options.prefix() + QStringLiteral("git-log.png"));
    log.hide();

    // A merge of a real repository through the stand-in Helper: first its
    // conflicts, then resolved on one's own side with the merge still to
    // commit, then a commit that git refuses for want of an identity.
    const QString merging = home + QStringLiteral("/Projects/merging");
    QDir().mkpath(merging);
    run(merging, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    run(merging, {QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Ada Lovelace")});
    run(merging, {QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("ada@example.com")});
    // The start both branches share. The pricing branch then turns 0.20 into 0.21 and main turns
    // it into 0.19; as both change the same line, git cannot merge them by itself.
    ShotSupport::write(merging + QStringLiteral("/orders.py"), "TAX = 0.20\n");
    run(merging, {QStringLiteral("add"), QStringLiteral("-A")});
    run(merging, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("Start")});
    run(merging, {QStringLiteral("checkout"), QStringLiteral("-qb"), QStringLiteral("pricing")});
    ShotSupport::write(merging + QStringLiteral("/orders.py"), "TAX = 0.21\n");
    run(merging, {QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("Raise the tax")});
    run(merging, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
    ShotSupport::write(merging + QStringLiteral("/orders.py"), "TAX = 0.19\n");
    run(merging, {QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("Lower the tax")});
    run(merging, {QStringLiteral("merge"), QStringLiteral("pricing")}); // stops on the conflict
    QuelboWorkspaceSession mergeSession(QUrl::fromLocalFile(merging), withHelper);
    auto &mergeGit = mergeSession.services().git();
    // True when neither a status refresh nor a git operation is running. That also holds before
    // any work has begun, so the waits for a new state pair it with the outcome they expect.
    const auto idle = [&] {
        return !mergeSession.model().git().gitStatusRefreshing && !mergeSession.model().git().gitOperationInProgress;
    };
    ShotSupport::waitFor([&] { return idle() && mergeSession.model().git().gitConflictPaths.size() == 1; });
    QuelboCommitPanel mergePanel(commitPanelModels(mergeSession));
    mergePanel.resize(320, 420);
    mergePanel.show();
    mergeGit.markGitConflictResolved(QStringLiteral("orders.py")); // still holds its markers: refused
    ShotSupport::waitFor(idle);
    mergePanel.refreshNow();
    settle();
    shot(mergePanel).save(program.options.prefix() + QStringLiteral("merge-conflicts.png"));
    // Replaces the text with its conflict markers by the value of main. The file must be written
    // before it is marked again, as the same request was refused while the markers were there.
    ShotSupport::write(merging + QStringLiteral("/orders.py"), "TAX = 0.19\n");
    mergeGit.markGitConflictResolved(QStringLiteral("orders.py"));
    ShotSupport::waitFor([&] { return idle() && mergeSession.model().git().gitConflictPaths.isEmpty(); });
    mergePanel.refreshNow();
    settle();
    shot(mergePanel).save(program.options.prefix() + QStringLiteral("merge-in-progress.png"));
    // Finishes the merge while the repository still has an identity; removing it first would make
    // this commit fail too. The wait then lasts until no conflict operation is left.
    mergeGit.continueGitOperation();
    ShotSupport::waitFor([&] { return idle() && !mergeSession.services().workingTree().gitConflictOperation(); });
    run(merging, {QStringLiteral("config"), QStringLiteral("--unset"), QStringLiteral("user.name")});
    run(merging, {QStringLiteral("config"), QStringLiteral("--unset"), QStringLiteral("user.email")});
    // Without this setting git may make up an identity from the login and host names and commit
    // after all. The refusal also relies on no name and address coming from wider git settings.
    run(merging, {QStringLiteral("config"), QStringLiteral("user.useConfigOnly"), QStringLiteral("true")});
    // The merge was committed with 0.19, so 0.18 gives exactly one changed file, the count the
    // next wait looks for.
    ShotSupport::write(merging + QStringLiteral("/orders.py"), "TAX = 0.18\n");
    // The file was changed behind the session's back, so a status refresh is asked for explicitly.
    workspaceParts(mergeSession.model()).gitModel.refreshStatus();
    ShotSupport::waitFor([&] { return idle() && mergeSession.services().workingTree().gitChanges().size() == 1; });
    // The path is included and the message set before the commit is asked for, so that the missing
    // identity is what stops it.
    mergeSession.services().workingTree().setGitPathSelected(QStringLiteral("orders.py"), true);
    mergeSession.services().workingTree().setGitCommitMessage(QStringLiteral("Lower the tax again"));
    mergeGit.commitGitChanges();
    // Recognises the refusal by the opening words of the status text; if that wording changes,
    // this condition has to follow.
    ShotSupport::waitFor([&] { return idle() && mergeSession.model().git().gitStatus.startsWith(u"Git does not know"); });
    mergePanel.refreshNow();
    settle();
    mergePanel.refreshNow();
    shot(mergePanel).save(program.options.prefix() + QStringLiteral("commit-identity.png"));
    mergePanel.hide();

    // The services sidebar: the Docker tree loaded, two linked services,
    // scrolled down and a container chosen from the keyboard.
    QuelboCloudController &cloud = logSession.services().cloud();
    // Fills a link from its arguments and adds it to the cloud controller. The links are made
    // before the services surface is built and remain for the resource list at the end.
    const auto link = [&](QuelboCloudServiceLink::Provider provider, QuelboCloudServiceLink::Service service, const QString &resource,
                          const QString &name, const QString &scope, const QString &region) {
        QuelboCloudServiceLink made;
        made.provider = provider;
        made.service = service;
        made.resourceID = resource;
        made.displayName = name;
        made.scopeID = scope;
        made.region = region;
        cloud.linkCloudService(made);
    };
    link(QuelboCloudServiceLink::Provider::googleCloud, QuelboCloudServiceLink::Service::cloudRun,
         QStringLiteral("projects/shop/locations/europe-west1/services/shop-api"), QStringLiteral("shop-api"), QStringLiteral("shop-prod"),
         QStringLiteral("europe-west1"));
    link(QuelboCloudServiceLink::Provider::amazonWebServices, QuelboCloudServiceLink::Service::appRunner,
         QStringLiteral("arn:aws:apprunner:eu-west-1:123:service/web/1"), QStringLiteral("web"), QStringLiteral("123456789012"),
         QStringLiteral("eu-west-1"));
    QuelboServicesSurface servicesSurface({logSession.services().cloud(), workspaceParts(logSession.model()).helperStatus},
                                          QuelboToolSurfaceLayout::horizontal);
    servicesSurface.resize(760, 420);
    servicesSurface.show();
    // The Docker status is optional and stays empty until an answer has come in, so its presence
    // marks the moment the tree can be drawn.
    ShotSupport::waitFor([&] { return cloud.docker().status.has_value(); });
    servicesSurface.refreshNow();
    settle();
    shot(servicesSurface).save(program.options.prefix() + QStringLiteral("services.png"));
    QuelboThemedListView *sidebar = servicesSurface.sidebar()->list();
    sidebar->setFocus();
    // Home gives a known starting row whatever was current before. Three steps down reach the
    // fourth row, which Return acts on, and only then does End move to the bottom, so the picture
    // shows the lower end of the list.
    QTest::keyClick(sidebar, Qt::Key_Home);
    QTest::keyClick(sidebar, Qt::Key_Down);
    QTest::keyClick(sidebar, Qt::Key_Down);
    QTest::keyClick(sidebar, Qt::Key_Down);
    QTest::keyClick(sidebar, Qt::Key_Return);
    QTest::keyClick(sidebar, Qt::Key_End);
    servicesSurface.refreshNow();
    settle();
    shot(servicesSurface).save(program.options.prefix() + QStringLiteral("services-keyboard.png"));
    servicesSurface.hide();

    // A cloud resource list: healthy and stopped resources, one linked to
    // the project, the second chosen from the keyboard.
    const auto resource = [](const QString &id, const QString &detail, const QString &state, bool good, bool linkable) {
        // The id also serves as the displayed name. The last field, the link, starts empty and is
        // filled only for a linkable resource.
        QuelboCloudResource made{id, id, detail, state, good, std::nullopt};
        if (linkable) {
            QuelboCloudServiceLink link;
            link.provider = QuelboCloudServiceLink::Provider::googleCloud;
            link.service = QuelboCloudServiceLink::Service::cloudRun;
            // The prefix matches that of the service linked earlier. For "shop-api" the result is
            // "projects/shop/locations/europe-west1/services/shop-api", the very id already
            // linked, so that row counts as linked; "billing-worker" gives an id that nothing has
            // linked.
            link.resourceID = QStringLiteral("projects/shop/locations/europe-west1/services/") + id;
            link.displayName = id;
            link.scopeID = QStringLiteral("shop-prod");
            link.region = QStringLiteral("europe-west1");
            made.link = link;
        }
        return made;
    };
    // Uses the same controller that received the links above, which is how the column can tell a
    // linked resource from one that is not.
    QuelboCloudResourceColumn resources(&cloud, QuelboChromeColors::current(&servicesSurface));
    resources.setList({QStringLiteral("cloud"), QStringLiteral("CLOUD RUN"),
                       {resource(QStringLiteral("shop-api"), QStringLiteral("europe-west1 \u00B7 https://shop-api-xyz.a.run.app"),
                                 QStringLiteral("Ready"), true, true),
                        resource(QStringLiteral("billing-worker"), QStringLiteral("europe-west1 \u00B7 https://billing-worker-xyz.a.run.app"),
                                 QStringLiteral("Ready"), true, true),
                        resource(QStringLiteral("nightly-export"), QStringLiteral("us-central1"), QStringLiteral("Not ready"), false, true)},
                       std::nullopt});
    resources.resize(420, 190);
    resources.show();
    resources.listView()->setFocus();
    // Home and one step down land on the second row, "billing-worker", whichever row was current
    // at first.
    QTest::keyClick(resources.listView(), Qt::Key_Home);
    QTest::keyClick(resources.listView(), Qt::Key_Down);
    settle();
    shot(resources).save(program.options.prefix() + QStringLiteral("cloud-resources.png"));
    return 0;
}
