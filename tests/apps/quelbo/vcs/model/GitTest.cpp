#include "tests/apps/quelbo/workspace/services/ServicesFixture.h"

#include "apps/quelbo/vcs/QuelboLocalHistoryStore.h"
#include "apps/quelbo/vcs/model/QuelboGitController.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"

#include <QFile>

namespace {

using Change = QuelboGitWorkingTreeController::GitChange;

class GitServicesTest : public ServicesTest {
protected:
    // Waits until no status refresh or operation runs any more.
    bool settled()
    {
        return spinUntil([this] {
            return !model->git().gitStatusRefreshing && !model->git().gitOperationInProgress;
        });
    }
    QStringList log(const QStringList &extra = {}) const
    {
        return git(QStringList{QStringLiteral("log"), QStringLiteral("--format=%s")} + extra).split(u'\n', Qt::SkipEmptyParts);
    }
};

TEST_F(GitServicesTest, AFolderWithoutGitIsNotARepository)
{
    auto &services = openServices(true);
    EXPECT_EQ(model->git().gitStatus, QStringLiteral("Not a Git repository"));
    EXPECT_EQ(model->git().gitBranch, QStringLiteral("\u2014"));
    EXPECT_TRUE(services.workingTree().gitChanges().isEmpty());
    EXPECT_TRUE(services.git().gitBranches().isEmpty());
}

TEST_F(GitServicesTest, EditedStagedAndUntrackedFilesAreListedAndStagedOnesChosen)
{
    makeRepository({{QStringLiteral("edited.py"), "a = 1\n"}, {QStringLiteral("staged.py"), "b = 1\n"}});
    write(QStringLiteral("edited.py"), "a = 2\n");
    write(QStringLiteral("staged.py"), "b = 2\n");
    git({QStringLiteral("add"), QStringLiteral("staged.py")});
    write(QStringLiteral("new.py"), "c = 1\n");
    auto &services = openServices(true);
    ASSERT_TRUE(spinUntil([&] { return services.workingTree().gitChanges().size() == 3; }));
    QHash<QString, QString> codes;
    for (const Change &change : services.workingTree().gitChanges())
        codes.insert(change.path, change.status);
    EXPECT_EQ(codes.value(QStringLiteral("edited.py")), QStringLiteral(" M"));
    EXPECT_EQ(codes.value(QStringLiteral("staged.py")), QStringLiteral("M "));
    EXPECT_EQ(codes.value(QStringLiteral("new.py")), QStringLiteral("??"));
    EXPECT_EQ(model->git().selectedGitPaths, QSet<QString>{QStringLiteral("staged.py")});
    EXPECT_EQ(model->git().gitStatus, QStringLiteral("3 changed files"));
    EXPECT_EQ(model->git().gitBranch, QStringLiteral("main"));
    // The branch list and history come with a status refresh.
    ASSERT_TRUE(spinUntil([&] { return !services.git().gitBranches().isEmpty() && !services.git().state().gitCommits.isEmpty(); }));
    EXPECT_TRUE(services.git().gitBranches().first().isCurrent);
    EXPECT_EQ(services.git().state().gitCommits.first().subject, QStringLiteral("initial"));
    EXPECT_EQ(services.workingTree().gitChange(url(QStringLiteral("New.py")))->status, QStringLiteral("??"));
}

TEST_F(GitServicesTest, CommittingTwoOfThreeChangedFilesCommitsExactlyThem)
{
    makeRepository({{QStringLiteral("one.py"), "1\n"}, {QStringLiteral("two.py"), "2\n"}, {QStringLiteral("three.py"), "3\n"}});
    for (const char *name : {"one.py", "two.py", "three.py"})
        write(QString::fromLatin1(name), "changed\n");
    git({QStringLiteral("add"), QStringLiteral("three.py")}); // staged, but not chosen: it is unstaged again
    auto &services = openServices(true);
    ASSERT_TRUE(spinUntil([&] { return services.workingTree().gitChanges().size() == 3; }));
    services.workingTree().setGitPathSelected(QStringLiteral("three.py"), false);
    services.workingTree().setGitPathSelected(QStringLiteral("one.py"), true);
    services.workingTree().setGitPathSelected(QStringLiteral("two.py"), true);
    services.workingTree().setGitCommitMessage(QStringLiteral("  Change one and two \n"));
    services.git().commitGitChanges();
    EXPECT_EQ(model->git().gitStatus, QStringLiteral("Creating commit\u2026"));
    ASSERT_TRUE(spinUntil([&] { return log().size() == 2; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(log().first(), QStringLiteral("Change one and two"));
    const QStringList committed = git({QStringLiteral("show"), QStringLiteral("--name-only"), QStringLiteral("--format="),
                                       QStringLiteral("HEAD")}).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(committed, (QStringList{QStringLiteral("one.py"), QStringLiteral("two.py")}));
    EXPECT_TRUE(model->git().gitCommitMessage.isEmpty());
    ASSERT_TRUE(spinUntil([&] { return services.workingTree().gitChanges().size() == 1; }));
    EXPECT_EQ(services.workingTree().gitChanges().first().status, QStringLiteral(" M")); // three.py, left unstaged
}

TEST_F(GitServicesTest, AnEmptyMessageIsRefusedBeforeAnythingIsStaged)
{
    makeRepository({{QStringLiteral("a.py"), "1\n"}});
    write(QStringLiteral("a.py"), "2\n");
    write(QStringLiteral("b.py"), "new\n");
    auto &services = openServices(true);
    ASSERT_TRUE(spinUntil([&] { return services.workingTree().gitChanges().size() == 2; }));
    services.workingTree().setGitPathSelected(QStringLiteral("a.py"), true);
    services.workingTree().setGitPathSelected(QStringLiteral("b.py"), true);
    services.workingTree().setGitCommitMessage(QStringLiteral(" \n "));
    services.git().commitGitChanges();
    ASSERT_TRUE(settled());
    EXPECT_EQ(model->git().gitStatus, QStringLiteral("Enter a commit message first."));
    EXPECT_TRUE(git({QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--name-only")}).trimmed().isEmpty());
    EXPECT_EQ(model->git().selectedGitPaths.size(), 2);
}

TEST_F(GitServicesTest, AMergeConflictFromStartToFinish)
{
    makeRepository({{QStringLiteral("app.py"), "value = 1\n"}});
    git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("feature")});
    write(QStringLiteral("app.py"), "value = 2\n");
    git({QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("feature value")});
    git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
    write(QStringLiteral("app.py"), "value = 3\n");
    git({QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("main value")});
    auto &services = openServices(true);
    ASSERT_TRUE(spinUntil([&] { return services.git().gitBranches().size() >= 2; }));
    std::optional<QuelboGitController::GitBranch> feature;
    for (const auto &branch : services.git().gitBranches()) {
        if (branch.name == u"feature")
            feature = branch;
    }
    ASSERT_TRUE(feature);

    services.git().mergeGitBranch(*feature);
    EXPECT_EQ(model->git().gitStatus, QStringLiteral("Merging feature\u2026"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(model->git().gitConflictPaths, QStringList{QStringLiteral("app.py")});
    EXPECT_EQ(services.workingTree().gitConflictOperation(), QuelboGitConflictOperation::merge);
    EXPECT_EQ(model->git().gitStatus, QStringLiteral("Resolve 1 conflicted file before committing"));
    EXPECT_EQ(model->layout().leftTopTool, QuelboToolWindowID::commit);

    // Select all never ticks the conflict, and a commit is refused while it stands.
    services.workingTree().selectAllGitChanges(true);
    EXPECT_TRUE(model->git().selectedGitPaths.isEmpty());
    services.workingTree().setGitCommitMessage(QStringLiteral("Merge feature"));
    const QString head = git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    services.git().commitGitChanges();
    EXPECT_EQ(model->git().gitStatus, QStringLiteral("Resolve conflicts before committing"));
    EXPECT_FALSE(model->git().gitOperationInProgress);
    EXPECT_EQ(git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}), head);

    write(QStringLiteral("app.py"), "value = 23\n");
    services.git().markGitConflictResolved(QStringLiteral("app.py"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(model->git().gitStatus, QStringLiteral("Marked app.py resolved"));
    EXPECT_TRUE(model->git().gitConflictPaths.isEmpty());
    EXPECT_FALSE(services.workingTree().gitConflictOperation());

    services.git().commitGitChanges();
    ASSERT_TRUE(spinUntil([&] { return log().size() == 4; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(log().first(), QStringLiteral("Merge feature"));
    const QString parents = git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%P")}).trimmed();
    EXPECT_EQ(parents.split(u' ').size(), 2) << parents.toStdString();
    EXPECT_EQ(read(QStringLiteral("app.py")), QByteArray("value = 23\n"));
}

TEST_F(GitServicesTest, PushingToALocalBareRemote)
{
    makeRepository({{QStringLiteral("a.py"), "1\n"}});
    const QString remote = helper.home.path() + QStringLiteral("/remote.git");
    ASSERT_EQ(runProgram(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), remote}), 0);
    git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), remote});
    auto &services = openServices(true);
    EXPECT_EQ(model->git().gitRemoteURL, remote);
    services.git().runGitOperation(QuelboGitController::GitOperation::push);
    EXPECT_EQ(model->git().gitStatus, QStringLiteral("Pushing\u2026"));
    ASSERT_TRUE(settled());
    QString pushed;
    runProgram(QStringLiteral("git"), {QStringLiteral("--git-dir"), remote, QStringLiteral("log"), QStringLiteral("--format=%s"),
                                       QStringLiteral("main")}, {}, &pushed);
    EXPECT_EQ(pushed.trimmed(), QStringLiteral("initial"));
    EXPECT_NE(model->git().gitStatus, QStringLiteral("Pushing\u2026"));
}

TEST_F(GitServicesTest, TheStatusReloadAfterAnOperationIsAnnouncedByTheWorkingTree)
{
    makeRepository({{QStringLiteral("a.py"), "1\n"}});
    auto &services = openServices(true);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(services.workingTree().gitChanges().isEmpty());
    write(QStringLiteral("b.py"), "new\n");
    // What the working tree's listeners read when it announces a change.
    QStringList announced;
    QObject::connect(&services.workingTree(), &QuelboGitWorkingTreeController::changed, [&] {
        for (const Change &change : services.workingTree().gitChanges())
            announced << change.path;
    });
    services.git().runGitOperation(QStringLiteral("Working\u2026"), true, [](auto done) { done(std::nullopt); });
    ASSERT_TRUE(settled());
    EXPECT_TRUE(announced.contains(QStringLiteral("b.py"))) << announced.join(u',').toStdString();
    ASSERT_EQ(services.workingTree().gitChanges().size(), 1);
}

TEST_F(GitServicesTest, TheWorkingTreeDiffSetsTheCommittedTextBesideTheSavedFile)
{
    makeRepository({{QStringLiteral("main.py"), "a = 1\nb = 2\n"}});
    write(QStringLiteral("main.py"), "a = 1\nb = 3\nc = 4\n");
    write(QStringLiteral("fresh.py"), "x = 1\n");
    auto &services = openServices(true);
    ASSERT_TRUE(spinUntil([&] { return services.workingTree().gitChanges().size() == 2; }));
    services.workingTree().showWorkingTreeDiff(*services.workingTree().gitChange(url(QStringLiteral("main.py"))));
    ASSERT_TRUE(spinUntil([&] { return model->git().gitWorkingTreeDiffState.as<QuelboGitWorkingTreeDiff>() != nullptr; }));
    const auto *diff = model->git().gitWorkingTreeDiffState.as<QuelboGitWorkingTreeDiff>();
    EXPECT_EQ(diff->path, QStringLiteral("main.py"));
    EXPECT_EQ(diff->removedLines, 1);
    EXPECT_EQ(diff->addedLines, 2);

    // A new file compares with nothing.
    services.workingTree().showWorkingTreeDiff(*services.workingTree().gitChange(url(QStringLiteral("fresh.py"))));
    ASSERT_TRUE(spinUntil([&] {
        const auto *d = model->git().gitWorkingTreeDiffState.as<QuelboGitWorkingTreeDiff>();
        return d && d->path == u"fresh.py";
    }));
    EXPECT_GT(model->git().gitWorkingTreeDiffState.as<QuelboGitWorkingTreeDiff>()->addedLines, 0);
    EXPECT_EQ(model->git().gitWorkingTreeDiffState.as<QuelboGitWorkingTreeDiff>()->removedLines, 0);

    // Opening another file drops a diff still being built.
    services.workingTree().showWorkingTreeDiff(*services.workingTree().gitChange(url(QStringLiteral("main.py"))));
    model->editorTabs().openFile(url(QStringLiteral("fresh.py")));
    QTest::qWait(300);
    EXPECT_TRUE(model->git().gitWorkingTreeDiffState.isHidden());
}

TEST_F(GitServicesTest, HistoryAndACommitsDiff)
{
    makeRepository({{QStringLiteral("a.py"), "1\n"}});
    write(QStringLiteral("a.py"), "2\n");
    git({QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("second")});
    auto &services = openServices(true);
    ASSERT_TRUE(spinUntil([&] { return services.git().state().gitCommits.size() == 2; }));
    const auto commits = services.git().state().gitCommits;
    EXPECT_EQ(commits.first().subject, QStringLiteral("second"));
    services.git().selectGitCommit(commits.first());
    EXPECT_EQ(services.git().state().selectedGitCommitDiff,
              QStringLiteral("Loading ") + commits.first().shortHash + QStringLiteral("\u2026"));
    // Choosing the older commit at once: only its diff is shown.
    services.git().selectGitCommit(commits.last());
    ASSERT_TRUE(spinUntil([&] { return services.git().state().selectedGitCommitDiff.contains(QStringLiteral("+1")); }));
    QTest::qWait(200);
    EXPECT_FALSE(services.git().state().selectedGitCommitDiff.contains(QStringLiteral("+2")));
}

TEST_F(GitServicesTest, DiscardingTheSelectedFileRestoresItInTheEditor)
{
    makeRepository({{QStringLiteral("main.py"), "print(1)\n"}});
    write(QStringLiteral("main.py"), "print(2)\n");
    auto &services = openServices(true);
    ASSERT_TRUE(spinUntil([&] { return services.workingTree().gitChanges().size() == 1; }));
    ASSERT_TRUE(model->editorTabs().selectedFileURL());
    services.git().discardGitChanges(QStringLiteral("main.py"), std::nullopt);
    EXPECT_EQ(model->git().gitStatus, QStringLiteral("Discarding changes to main.py\u2026"));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(spinUntil([&] { return model->git().gitStatus == u"Working tree clean"; }));
    EXPECT_EQ(read(QStringLiteral("main.py")), QByteArray("print(1)\n"));
    EXPECT_FALSE(model->documentState().isDirty());
}

TEST_F(GitServicesTest, BranchOperationsNeedAHelperThatCanDoThem)
{
    makeRepository({{QStringLiteral("a.py"), "1\n"}});
    auto &services = openServices(false);
    services.git().runGitOperation(QuelboGitController::GitOperation::fetch);
    EXPECT_EQ(model->git().gitStatus, QStringLiteral("Update Quelbo Helper to 0.5.0 for branch and pull operations."));
    EXPECT_TRUE(model->helper().helperSetupPresented);
    EXPECT_EQ(model->helper().helperRequiredVersion, QStringLiteral("0.5.0"));
    EXPECT_FALSE(model->git().gitOperationInProgress);
    // Push needs no version: it runs and reports the Helper's absence.
    services.git().runGitOperation(QuelboGitController::GitOperation::push);
    ASSERT_TRUE(settled());
    EXPECT_EQ(model->git().gitStatus, QStringLiteral("Quelbo Helper is not running"));
}

TEST_F(GitServicesTest, LocalHistoryComparesEachSnapshotWithTheEditorsText)
{
    write(QStringLiteral("main.py"), "v3\n");
    openServices(false);
    auto &services = *&model.session->services();
    FakeWebCoordinator editor;
    editor.content = QStringLiteral("v4 unsaved\n");
    model->editorBridge().attach(&editor);
    const QUrl main = QUrl::fromLocalFile(model->projectURL().toLocalFile() + QStringLiteral("/main.py"));
    ASSERT_TRUE(spinUntil([&] { return model->editorTabs().selectedFileURL().has_value(); }));
    for (const char *version : {"v1\n", "v2\n"}) {
        auto recorded = model->localHistoryStore().record(QString::fromLatin1(version), main, model->projectURL());
        recorded.waitForFinished();
        ASSERT_TRUE(recorded.result().has_value());
    }
    const auto listing = [this] { return model->git().localHistoryState.as<QuelboLocalHistoryListing>(); };

    services.workingTree().showLocalHistory(main);
    ASSERT_TRUE(spinUntil([&] { return listing() && listing()->diff; }));
    ASSERT_EQ(listing()->snapshots.size(), 2);
    EXPECT_EQ(listing()->selectedID, listing()->snapshots.first().contentHash);
    EXPECT_EQ(listing()->currentContent, QStringLiteral("v4 unsaved\n"));
    EXPECT_EQ(listing()->snapshots.first().content, QStringLiteral("v2\n"));
    EXPECT_FALSE(listing()->diff->originalPath.isEmpty()); // the save time
    EXPECT_GT(listing()->diff->removedLines, 0);

    // A hash that is not listed changes nothing; the oldest is read and compared.
    const auto before = model->git().localHistoryState;
    services.workingTree().selectLocalHistorySnapshot(QStringLiteral("0000"));
    EXPECT_EQ(model->git().localHistoryState, before);
    const QString oldest = listing()->snapshots.last().contentHash;
    services.workingTree().selectLocalHistorySnapshot(oldest);
    ASSERT_TRUE(spinUntil([&] { return listing() && listing()->selectedID == oldest && listing()->diff; }));
    EXPECT_EQ(listing()->snapshots.last().content, QStringLiteral("v1\n"));

    // Showing a working-tree diff hides the history.
    services.workingTree().loadWorkingTreeDiff(main, QStringLiteral("main.py"), true, QStringLiteral("main.py"));
    EXPECT_TRUE(model->git().localHistoryState.isHidden());
    model->editorBridge().detach(&editor);
}

} // namespace
