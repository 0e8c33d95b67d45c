#include "tests/apps/quelbo/workspace/services/ServicesFixture.h"

#include "apps/quelbo/vcs/QuelboLocalHistoryStore.h"
#include "apps/quelbo/vcs/model/QuelboGitController.h"
#include "apps/quelbo/vcs/model/QuelboGitRepositoryWatcher.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"

#include "support/LogCapture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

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
    // main and feature change the same line of app.py; the services are open on main.
    QuelboServicesController &openOnAConflict()
    {
        makeRepository({{QStringLiteral("app.py"), "value = 1\n"}});
        git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("feature")});
        write(QStringLiteral("app.py"), "value = 2\n");
        git({QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("feature value")});
        git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
        write(QStringLiteral("app.py"), "value = 3\n");
        git({QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("main value")});
        return openServices(true);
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
    ASSERT_TRUE(spinUntil([&] { return !services.git().gitBranches().isEmpty() && services.git().gitCommitAt(0); }));
    EXPECT_TRUE(services.git().gitBranches().first().isCurrent);
    EXPECT_EQ(services.git().state().gitCommitCount, 1);
    EXPECT_EQ(services.git().gitCommitAt(0)->subject, QStringLiteral("initial"));
    EXPECT_EQ(services.workingTree().gitChange(url(QStringLiteral("New.py")))->status, QStringLiteral("??"));
}

TEST_F(GitServicesTest, CommittingTwoOfThreeChangedFilesCommitsExactlyThem)
{
    makeRepository({{QStringLiteral("one.py"), "1\n"}, {QStringLiteral("two.py"), "2\n"}, {QStringLiteral("three.py"), "3\n"}});
    for (const char *name : {"one.py", "two.py", "three.py"})
        write(QString::fromLatin1(name), "changed\n");
    git({QStringLiteral("add"), QStringLiteral("three.py")}); // staged, but not chosen: it stays out, still staged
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
    EXPECT_EQ(services.workingTree().gitChanges().first().status, QStringLiteral("M ")); // three.py, staged as the user left it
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
    auto &services = openOnAConflict();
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
    EXPECT_EQ(model->git().gitStatus,
              QStringLiteral("Marked app.py resolved. Every conflict is resolved: commit the merge to finish it."));
    EXPECT_TRUE(model->git().gitConflictPaths.isEmpty());
    // git is still merging until the merge is committed.
    EXPECT_EQ(services.workingTree().gitConflictOperation(), QuelboGitConflictOperation::merge);

    services.git().commitGitChanges();
    ASSERT_TRUE(spinUntil([&] { return log().size() == 4; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(log().first(), QStringLiteral("Merge feature"));
    const QString parents = git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%P")}).trimmed();
    EXPECT_EQ(parents.split(u' ').size(), 2) << parents.toStdString();
    EXPECT_EQ(read(QStringLiteral("app.py")), QByteArray("value = 23\n"));
    EXPECT_FALSE(services.workingTree().gitConflictOperation());
}

class GitConflictFlowsTest : public GitServicesTest {
protected:
    QString head() const { return git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed(); }
    QString branch() const
    {
        return git({QStringLiteral("symbolic-ref"), QStringLiteral("-q"), QStringLiteral("--short"), QStringLiteral("HEAD")}).trimmed();
    }
    QString unmerged() const
    {
        return git({QStringLiteral("diff"), QStringLiteral("--name-only"), QStringLiteral("--diff-filter=U")}).trimmed();
    }
    void merge(QuelboServicesController &services, const QString &name)
    {
        ASSERT_TRUE(spinUntil([&] { return services.git().gitBranches().size() >= 2; }));
        for (const auto &candidate : services.git().gitBranches())
            if (candidate.name == name)
                services.git().mergeGitBranch(candidate);
        ASSERT_TRUE(settled());
        ASSERT_EQ(model->git().gitConflictPaths, QStringList{QStringLiteral("app.py")});
    }
};

TEST_F(GitConflictFlowsTest, AMergeKeptOnOnesOwnSideStaysUntilItIsCommitted)
{
    auto &services = openOnAConflict();
    merge(services, QStringLiteral("feature"));
    const QString before = head();
    write(QStringLiteral("app.py"), "value = 3\n"); // one's own side: nothing differs from HEAD
    services.git().markGitConflictResolved(QStringLiteral("app.py"));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(model->git().gitConflictPaths.isEmpty());
    EXPECT_TRUE(services.workingTree().gitChanges().isEmpty());
    EXPECT_EQ(services.workingTree().gitConflictOperation(), QuelboGitConflictOperation::merge);
    // The panel names what finishes the merge, and a status read afresh keeps the merge.
    EXPECT_TRUE(model->git().gitStatus.endsWith(QStringLiteral("commit the merge to finish it."))) << model->git().gitStatus.toStdString();
    workspaceParts(*model).gitModel.refreshStatus();
    ASSERT_TRUE(settled());
    EXPECT_EQ(services.workingTree().gitConflictOperation(), QuelboGitConflictOperation::merge);

    services.git().continueGitOperation();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(services.workingTree().gitConflictOperation()) << model->git().gitStatus.toStdString();
    const QStringList parents = git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%P")}).trimmed().split(u' ');
    ASSERT_EQ(parents.size(), 2);
    EXPECT_EQ(parents.first(), before);
    EXPECT_EQ(read(QStringLiteral("app.py")), QByteArray("value = 3\n"));
    EXPECT_EQ(branch(), QStringLiteral("main"));
}

TEST_F(GitConflictFlowsTest, MarkResolvedRefusesAFileThatStillHoldsMarkers)
{
    auto &services = openOnAConflict();
    merge(services, QStringLiteral("feature"));
    // Only the top half of the block was tidied away.
    QByteArray text = read(QStringLiteral("app.py"));
    text.replace("<<<<<<< HEAD\n", "");
    write(QStringLiteral("app.py"), text);
    services.git().markGitConflictResolved(QStringLiteral("app.py"));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(model->git().gitStatus.startsWith(QStringLiteral("app.py still has conflict markers (line 2)")))
        << model->git().gitStatus.toStdString();
    EXPECT_EQ(unmerged(), QStringLiteral("app.py"));
    EXPECT_EQ(model->git().gitConflictPaths, QStringList{QStringLiteral("app.py")});
    // Continuing is refused while the file is conflicted.
    const QString before = head();
    services.git().continueGitOperation();
    ASSERT_TRUE(settled());
    EXPECT_EQ(head(), before);
    EXPECT_EQ(model->git().gitStatus, QStringLiteral("Mark every conflicted file resolved first."));
}

TEST_F(GitConflictFlowsTest, ARebaseThatAbortsGoesBackToWhereItStarted)
{
    auto &services = openOnAConflict();
    git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("feature")});
    const QString before = head();
    int code = 0;
    git({QStringLiteral("rebase"), QStringLiteral("main")}, &code);
    ASSERT_NE(code, 0);
    workspaceParts(*model).gitModel.refreshStatus();
    ASSERT_TRUE(spinUntil([&] { return services.workingTree().gitConflictOperation() == QuelboGitConflictOperation::rebase; }));
    ASSERT_TRUE(settled());
    // Committing mid-rebase would leave the branch behind: it is refused.
    write(QStringLiteral("app.py"), "value = 5\n");
    services.git().markGitConflictResolved(QStringLiteral("app.py"));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(model->git().gitConflictPaths.isEmpty());
    services.workingTree().setGitPathSelected(QStringLiteral("app.py"), true);
    services.workingTree().setGitCommitMessage(QStringLiteral("stray"));
    services.git().commitGitChanges();
    EXPECT_TRUE(model->git().gitStatus.startsWith(QStringLiteral("A rebase is in progress"))) << model->git().gitStatus.toStdString();

    services.git().abortGitMergeOrRebase();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(services.workingTree().gitConflictOperation());
    EXPECT_EQ(head(), before);
    EXPECT_EQ(branch(), QStringLiteral("feature"));
    EXPECT_EQ(read(QStringLiteral("app.py")), QByteArray("value = 2\n"));
}

TEST_F(GitConflictFlowsTest, APullWithRebaseThatConflictsContinuesOntoTheBranch)
{
    makeRepository({{QStringLiteral("app.py"), "value = 1\n"}, {QStringLiteral("notes.txt"), "n\n"}});
    const QString remote = helper.home.path() + QStringLiteral("/remote.git");
    const QString other = helper.home.path() + QStringLiteral("/other");
    ASSERT_EQ(runProgram(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), QStringLiteral("-b"),
                                                 QStringLiteral("main"), remote}),
              0);
    git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), remote});
    git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("origin"), QStringLiteral("main")});
    // Someone else changes the same line and pushes first.
    ASSERT_EQ(runProgram(QStringLiteral("git"), {QStringLiteral("clone"), QStringLiteral("-q"), remote, other}), 0);
    const auto otherGit = [&](const QStringList &arguments) {
        return runProgram(QStringLiteral("git"),
                          QStringList{QStringLiteral("-c"), QStringLiteral("user.name=Other"), QStringLiteral("-c"),
                                      QStringLiteral("user.email=other@example.com")} + arguments,
                          other);
    };
    QFile theirs(other + QStringLiteral("/app.py"));
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
    theirs.write("value = 2\n");
    theirs.close();
    ASSERT_EQ(otherGit({QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("their value")}), 0);
    ASSERT_EQ(otherGit({QStringLiteral("push"), QStringLiteral("-q")}), 0);
    // Two commits of one's own: the first conflicts, the second does not.
    write(QStringLiteral("app.py"), "value = 3\n");
    git({QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("my value")});
    write(QStringLiteral("notes.txt"), "n\nmore\n");
    git({QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("my notes")});

    auto &services = openServices(true);
    ASSERT_TRUE(settled());
    services.git().pullGit(true);
    ASSERT_TRUE(settled());
    ASSERT_EQ(services.workingTree().gitConflictOperation(), QuelboGitConflictOperation::rebase) << model->git().gitStatus.toStdString();
    ASSERT_EQ(model->git().gitConflictPaths, QStringList{QStringLiteral("app.py")});

    write(QStringLiteral("app.py"), "value = 23\n");
    services.git().markGitConflictResolved(QStringLiteral("app.py"));
    ASSERT_TRUE(settled());
    services.git().continueGitOperation();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(services.workingTree().gitConflictOperation()) << model->git().gitStatus.toStdString();
    EXPECT_EQ(branch(), QStringLiteral("main"));
    EXPECT_EQ(log(), (QStringList{QStringLiteral("my notes"), QStringLiteral("my value"), QStringLiteral("their value"),
                                  QStringLiteral("initial")}));
    EXPECT_EQ(read(QStringLiteral("app.py")), QByteArray("value = 23\n"));
    EXPECT_TRUE(git({QStringLiteral("status"), QStringLiteral("--porcelain")}).trimmed().isEmpty());
}

TEST_F(GitServicesTest, GitRunOutsideTheWindowIsFollowedWithoutARefresh)
{
    makeRepository({{QStringLiteral("main.py"), "a = 1\n"}, {QStringLiteral("other.py"), "b = 1\n"}});
    write(QStringLiteral("main.py"), "a = 2\n");
    write(QStringLiteral("other.py"), "b = 2\n");
    auto &services = openServices(true);
    ASSERT_TRUE(spinUntil([&] { return services.workingTree().gitChanges().size() == 2; }));
    services.workingTree().showWorkingTreeDiff(*services.workingTree().gitChange(url(QStringLiteral("main.py"))));
    ASSERT_TRUE(spinUntil([&] { return model->git().gitWorkingTreeDiffState.as<QuelboGitWorkingTreeDiff>() != nullptr; }));
    ASSERT_TRUE(settled());

    struct Step {
        const char *what;
        QList<QStringList> commands;
        std::function<bool()> seen;
    };
    const Step steps[] = {
        {"a commit of the file whose diff is open",
         {{QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("from a terminal"), QStringLiteral("main.py")}},
         [&] {
             return services.workingTree().gitChanges().size() == 1 && services.git().gitCommitAt(0)
                    && services.git().gitCommitAt(0)->subject == u"from a terminal"
                    && model->git().gitWorkingTreeDiffState.isHidden();
         }},
        {"a stash", {{QStringLiteral("stash"), QStringLiteral("-q")}}, [&] { return services.workingTree().gitChanges().isEmpty(); }},
        {"a new branch checked out",
         {{QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("topic/deep")}},
         [&] {
             return model->git().gitBranch == u"topic/deep" && services.git().gitBranches().size() == 2;
         }},
        {"a commit on the new branch, in a folder made for it under refs",
         {{QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"), QStringLiteral("-m"), QStringLiteral("deep")}},
         [&] { return services.git().gitCommitAt(0) && services.git().gitCommitAt(0)->subject == u"deep"; }},
        {"a reset back to main",
         {{QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")},
          {QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"), QStringLiteral("HEAD~1")}},
         [&] {
             return model->git().gitBranch == u"main" && services.git().state().gitCommitCount == 1;
         }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        for (const QStringList &command : step.commands) {
            int code = 0;
            git(command, &code);
            ASSERT_EQ(code, 0) << command.join(u' ').toStdString();
        }
        EXPECT_TRUE(spinUntil(step.seen));
    }
}

TEST(GitRepositoryWatcherTest, AFolderBecomesWatchedOnceItIsARepository)
{
    QTemporaryDir folder;
    QuelboGitRepositoryWatcher watcher(QUrl::fromLocalFile(folder.path()));
    EXPECT_TRUE(watcher.watchedFolders().isEmpty());
    ASSERT_EQ(runProgram(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q"), folder.path()}), 0);
    watcher.rearm();
    const QStringList watched = watcher.watchedFolders();
    EXPECT_TRUE(watched.contains(folder.path() + QStringLiteral("/.git")));
    EXPECT_TRUE(watched.contains(folder.path() + QStringLiteral("/.git/refs/heads")));
    QSignalSpy announced(&watcher, &QuelboGitRepositoryWatcher::changed);
    // Each command changes the folder several times (a lock made, then
    // renamed into place): the changes of one command come as one.
    for (const char *name : {"one", "two", "three"})
        ASSERT_EQ(runProgram(QStringLiteral("git"), {QStringLiteral("-C"), folder.path(), QStringLiteral("symbolic-ref"), QStringLiteral("HEAD"),
                                                     QStringLiteral("refs/heads/") + QString::fromLatin1(name)}),
                  0);
    ASSERT_TRUE(announced.wait());
    EXPECT_GE(announced.size(), 1);
    EXPECT_LE(announced.size(), 3);
}

TEST_F(GitServicesTest, APullSaysWhatItDid)
{
    makeRepository({{QStringLiteral("a.py"), "1\n"}});
    const QString remote = helper.home.path() + QStringLiteral("/remote.git");
    const QString other = helper.home.path() + QStringLiteral("/other");
    // The remote's HEAD names main, so a clone of it checks main out.
    ASSERT_EQ(runProgram(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), QStringLiteral("-b"),
                                                 QStringLiteral("main"), remote}),
              0);
    git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), remote});
    int pushed = 0;
    const QString said = git({QStringLiteral("push"), QStringLiteral("-u"), QStringLiteral("origin"), QStringLiteral("main")}, &pushed);
    ASSERT_EQ(pushed, 0) << said.toStdString();
    ASSERT_EQ(runProgram(QStringLiteral("git"), {QStringLiteral("clone"), QStringLiteral("-q"), remote, other}), 0);
    for (const char *subject : {"theirs one", "theirs two"})
        ASSERT_EQ(runProgram(QStringLiteral("git"),
                             {QStringLiteral("-c"), QStringLiteral("user.name=Other"), QStringLiteral("-c"), QStringLiteral("user.email=o@example.com"),
                              QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"), QStringLiteral("-m"),
                              QString::fromLatin1(subject)},
                             other),
                  0);
    ASSERT_EQ(runProgram(QStringLiteral("git"), {QStringLiteral("push"), QStringLiteral("-q")}, other), 0);
    auto &services = openServices(true);
    ASSERT_TRUE(settled());
    const struct {
        bool rebase;
        const char *said;
    } pulls[] = {{false, "Fast-forwarded by 2 commits."}, {true, "Already up to date."}};
    for (const auto &pull : pulls) {
        services.git().pullGit(pull.rebase);
        ASSERT_TRUE(settled());
        EXPECT_TRUE(model->git().gitStatus.startsWith(QString::fromLatin1(pull.said))) << model->git().gitStatus.toStdString();
    }
    EXPECT_EQ(log().first(), QStringLiteral("theirs two"));
}

TEST_F(GitServicesTest, ACommitKeepsWhatWasStagedByHand)
{
    makeRepository({{QStringLiteral("app.py"), "a = 1\nb = 1\n"}, {QStringLiteral("other.py"), "x = 1\n"},
                    {QStringLiteral("third.py"), "t = 1\n"}});
    // Part of app.py is staged by hand, the rest left in the working tree.
    write(QStringLiteral("app.py"), "a = 2\nb = 1\n");
    git({QStringLiteral("add"), QStringLiteral("app.py")});
    write(QStringLiteral("app.py"), "a = 2\nb = 2\n");
    // other.py is staged but left out of this commit; third.py is changed and chosen.
    write(QStringLiteral("other.py"), "x = 2\n");
    git({QStringLiteral("add"), QStringLiteral("other.py")});
    write(QStringLiteral("third.py"), "t = 2\n");
    auto &services = openServices(true);
    ASSERT_TRUE(spinUntil([&] { return services.workingTree().gitChanges().size() == 3; }));
    services.workingTree().setGitPathSelected(QStringLiteral("other.py"), false);
    services.workingTree().setGitPathSelected(QStringLiteral("third.py"), true);
    services.workingTree().setGitCommitMessage(QStringLiteral("Part of app"));
    services.git().commitGitChanges();
    ASSERT_TRUE(spinUntil([&] { return log().size() == 2; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(git({QStringLiteral("show"), QStringLiteral("HEAD:app.py")}), QStringLiteral("a = 2\nb = 1\n"));
    EXPECT_EQ(git({QStringLiteral("show"), QStringLiteral("HEAD:third.py")}), QStringLiteral("t = 2\n"));
    EXPECT_EQ(git({QStringLiteral("show"), QStringLiteral("HEAD:other.py")}), QStringLiteral("x = 1\n"));
    // The rest of app.py is still a change, and other.py is still staged as it was.
    EXPECT_EQ(git({QStringLiteral("diff"), QStringLiteral("--name-only")}).trimmed(), QStringLiteral("app.py"));
    EXPECT_EQ(git({QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--name-only")}).trimmed(), QStringLiteral("other.py"));
    EXPECT_EQ(git({QStringLiteral("show"), QStringLiteral(":other.py")}), QStringLiteral("x = 2\n"));
}

TEST_F(GitServicesTest, ACommitWithoutAnIdentitySaysHowToSetItAndLeavesTheIndex)
{
    makeRepository({{QStringLiteral("a.py"), "1\n"}, {QStringLiteral("b.py"), "1\n"}});
    git({QStringLiteral("config"), QStringLiteral("--unset"), QStringLiteral("user.name")});
    git({QStringLiteral("config"), QStringLiteral("--unset"), QStringLiteral("user.email")});
    // git may otherwise make an identity up from the machine's names.
    git({QStringLiteral("config"), QStringLiteral("user.useConfigOnly"), QStringLiteral("true")});
    write(QStringLiteral("a.py"), "2\n");
    write(QStringLiteral("b.py"), "2\n");
    git({QStringLiteral("add"), QStringLiteral("b.py")});
    const QString indexBefore = git({QStringLiteral("ls-files"), QStringLiteral("--stage")});
    auto &services = openServices(true);
    ASSERT_TRUE(spinUntil([&] { return services.workingTree().gitChanges().size() == 2; }));
    services.workingTree().setGitPathSelected(QStringLiteral("a.py"), true);
    services.workingTree().setGitPathSelected(QStringLiteral("b.py"), false);
    services.workingTree().setGitCommitMessage(QStringLiteral("No one"));
    services.git().commitGitChanges();
    ASSERT_TRUE(settled());
    const QString said = model->git().gitStatus;
    EXPECT_TRUE(said.startsWith(QStringLiteral("Git does not know who you are"))) << said.toStdString();
    for (const char *how : {"git config user.name", "git config user.email", "--global", "Git Commit Identity"})
        EXPECT_TRUE(said.contains(QString::fromLatin1(how))) << how;
    EXPECT_EQ(log().size(), 1);
    EXPECT_EQ(git({QStringLiteral("ls-files"), QStringLiteral("--stage")}), indexBefore);
    EXPECT_EQ(git({QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--name-only")}).trimmed(), QStringLiteral("b.py"));
}

TEST_F(GitServicesTest, AmendStartsFromTheLastCommitsMessage)
{
    makeRepository({{QStringLiteral("a.py"), "1\n"}});
    write(QStringLiteral("a.py"), "2\n");
    git({QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("Second\n\nWith a body.")});
    auto &services = openServices(true);
    ASSERT_TRUE(settled());
    services.workingTree().setGitAmend(true);
    ASSERT_TRUE(spinUntil([&] { return !model->git().gitCommitMessage.isEmpty(); }));
    EXPECT_EQ(model->git().gitCommitMessage, QStringLiteral("Second\n\nWith a body."));
    // What the user types while the message is on its way is theirs: it stays.
    services.workingTree().setGitAmend(false);
    services.workingTree().setGitCommitMessage(QString());
    services.workingTree().setGitAmend(true);
    services.workingTree().setGitCommitMessage(QStringLiteral("Mine"));
    services.git().runGitOperation(QStringLiteral("Waiting\u2026"), true, [](auto done) { done(std::nullopt); });
    ASSERT_TRUE(settled());
    EXPECT_EQ(model->git().gitCommitMessage, QStringLiteral("Mine"));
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

TEST_F(GitServicesTest, AFailedPushLeavesOneWarningLineWithoutTheRemotesPassword)
{
    makeRepository({{QStringLiteral("a.py"), "1\n"}});
    // Nothing listens on port 9 of the loopback: git fails to connect.
    git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"),
         QStringLiteral("http://alice:s3cret-pw@127.0.0.1:9/r.git")});
    auto &services = openServices(true);
    ASSERT_TRUE(settled());
    LogCapture log;
    services.git().runGitOperation(QuelboGitController::GitOperation::push);
    ASSERT_TRUE(settled());
    QStringList failures;
    for (const QString &line : log.lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("s3cret-pw"))) << line.toStdString();
        if (line.contains(QStringLiteral("git push failed")))
            failures << line;
    }
    ASSERT_EQ(failures.size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(failures.first().contains(QStringLiteral("(exit status 128): fatal:"))) << failures.first().toStdString();
    // What the user reads is git's own sentence, as before.
    EXPECT_TRUE(model->git().gitStatus.startsWith(QStringLiteral("fatal:"))) << model->git().gitStatus.toStdString();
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
    workspaceParts(*model).editorTabs.openFile(url(QStringLiteral("fresh.py")));
    QTest::qWait(300);
    EXPECT_TRUE(model->git().gitWorkingTreeDiffState.isHidden());
}

TEST_F(GitServicesTest, HistoryAndACommitsDiff)
{
    makeRepository({{QStringLiteral("a.py"), "1\n"}});
    write(QStringLiteral("a.py"), "2\n");
    git({QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("second")});
    auto &services = openServices(true);
    ASSERT_TRUE(spinUntil([&] { return services.git().state().gitCommitCount == 2 && services.git().gitCommitAt(1); }));
    const QList<QuelboHelperWire::GitCommit> commits{*services.git().gitCommitAt(0), *services.git().gitCommitAt(1)};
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
    ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL());
    services.git().discardGitChanges(QStringLiteral("main.py"), std::nullopt);
    EXPECT_EQ(model->git().gitStatus, QStringLiteral("Discarding changes to main.py\u2026"));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(spinUntil([&] { return model->git().gitStatus == u"Working tree clean"; }));
    EXPECT_EQ(read(QStringLiteral("main.py")), QByteArray("print(1)\n"));
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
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
    workspaceParts(*model).editorBridge.attach(&editor);
    const QUrl main = QUrl::fromLocalFile(model->projectURL().toLocalFile() + QStringLiteral("/main.py"));
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL().has_value(); }));
    for (const char *version : {"v1\n", "v2\n"}) {
        auto recorded = workspaceParts(*model).localHistoryStore.record(QString::fromLatin1(version), main, model->projectURL());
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
    workspaceParts(*model).editorBridge.detach(&editor);
}

} // namespace
