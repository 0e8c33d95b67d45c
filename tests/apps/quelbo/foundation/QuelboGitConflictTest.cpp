/*
 * Checks how an unfinished merge, rebase, cherry-pick or revert is recognised in a folder. The
 * fixture builds a small repository with two conflicting branches and lets the real git command
 * stop in the middle of an operation, so the markers are the ones git itself leaves. A second
 * group writes .git files and marker files by hand, to cover link forms and combinations that are
 * awkward to produce with git. In both, an empty Op means that no operation is under way.
 */
#include "apps/quelbo/foundation/QuelboGitConflictOperation.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Op = std::optional<QuelboGitConflictOperation>;

// Creates the parent folders first. A failed open is recorded as a fatal failure but returns only
// from this helper, not from the test that called it.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Runs git in `dir`; the exit code (expected failures are the conflicts themselves).
int git(const QString &dir, const QStringList &args)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    // Keeps the user's and the system's git settings out of the run and supplies an identity,
    // without which commits can fail on a bare machine. The editor is the command "true", which
    // ends at once, so git never waits for someone to write a message.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GIT_CONFIG_GLOBAL", "/dev/null");
    env.insert("GIT_CONFIG_NOSYSTEM", "1");
    env.insert("GIT_AUTHOR_NAME", "Test");
    env.insert("GIT_AUTHOR_EMAIL", "test@example.invalid");
    env.insert("GIT_COMMITTER_NAME", "Test");
    env.insert("GIT_COMMITTER_EMAIL", "test@example.invalid");
    env.insert("GIT_EDITOR", "true");
    process.setProcessEnvironment(env);
    // The -c options must stand before the subcommand, so they are put in front of the caller's
    // arguments.
    process.start("git", QStringList{"-c", "init.defaultBranch=main", "-c", "commit.gpgsign=false"} + args);
    process.waitForFinished(60000);
    return process.exitCode();
}

// A repository whose branches "main" and "topic" change the same line.
class GitConflictTest : public ::testing::Test {
protected:
    // The order makes the conflict: "topic" branches off at "base" and changes the line, then
    // "main" changes the same line from the same start. The tests begin with main checked out.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("git").isEmpty())
            GTEST_FAIL() << "the set-up installs this, yet: git is not installed";
        repo = dir.path() + "/repo";
        QDir().mkpath(repo);
        ASSERT_EQ(git(repo, {"init", "-q"}), 0);
        write(repo + "/a.txt", "base\n");
        ASSERT_EQ(git(repo, {"add", "a.txt"}), 0);
        ASSERT_EQ(git(repo, {"commit", "-qm", "base"}), 0);
        ASSERT_EQ(git(repo, {"checkout", "-qb", "topic"}), 0);
        write(repo + "/a.txt", "topic\n");
        ASSERT_EQ(git(repo, {"commit", "-qam", "topic"}), 0);
        ASSERT_EQ(git(repo, {"checkout", "-q", "main"}), 0);
        write(repo + "/a.txt", "main\n");
        ASSERT_EQ(git(repo, {"commit", "-qam", "main"}), 0);
    }

    QTemporaryDir dir;
    QString repo;
};

TEST_F(GitConflictTest, RealMergeConflictIsAMerge)
{
    EXPECT_EQ(QuelboGitConflict::detect(QUrl::fromLocalFile(repo)), Op{});
    // A non-zero exit is required here. If the merge succeeded, there would be no conflict to
    // detect.
    EXPECT_NE(git(repo, {"merge", "topic"}), 0);
    EXPECT_EQ(QuelboGitConflict::detect(QUrl::fromLocalFile(repo)), Op{QuelboGitConflictOperation::merge});
    ASSERT_EQ(git(repo, {"merge", "--abort"}), 0);
    EXPECT_EQ(QuelboGitConflict::detect(QUrl::fromLocalFile(repo)), Op{});
}

TEST_F(GitConflictTest, RealRebaseConflictIsARebase)
{
    ASSERT_EQ(git(repo, {"checkout", "-q", "topic"}), 0);
    EXPECT_NE(git(repo, {"rebase", "main"}), 0);
    EXPECT_EQ(QuelboGitConflict::detect(QUrl::fromLocalFile(repo)), Op{QuelboGitConflictOperation::rebase});
}

TEST_F(GitConflictTest, LinkedWorktreeIsFollowedThroughItsGitFile)
{
    // In a linked worktree .git is a file that names a folder inside the main repository, and the
    // merge marker is kept in that folder. Detection has to follow the file, and the main checkout
    // must not pick up the worktree's merge.
    const QString worktree = dir.path() + "/wt";
    ASSERT_EQ(git(repo, {"worktree", "add", "-q", worktree, "topic"}), 0);
    ASSERT_TRUE(QFileInfo(worktree + "/.git").isFile());
    EXPECT_NE(git(worktree, {"merge", "main"}), 0);
    EXPECT_EQ(QuelboGitConflict::detect(QUrl::fromLocalFile(worktree)), Op{QuelboGitConflictOperation::merge});
    EXPECT_EQ(QuelboGitConflict::detect(QUrl::fromLocalFile(repo)), Op{}) << "the main checkout is not merging";
}

TEST(GitDirectoryTest, DotGitForms)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/project";
    const QString outside = dir.path() + "/modules/project";
    QDir().mkpath(root);
    QDir().mkpath(outside);
    // Lets the rows below show that the link was followed: a merge is reported only if this
    // outside folder is reached.
    write(outside + "/MERGE_HEAD", "x");
    struct Case {
        const char *name;
        std::optional<QByteArray> dotGitFile; // nullopt: no .git at all
        std::optional<QString> gitDir;
        Op operation;
    };
    // The relative path counts from the project folder: project/../modules/project becomes
    // modules/project. The space after "gitdir:" is optional, as the absolute row has none, and a
    // prefix followed by blanks alone names no folder.
    const Case cases[] = {
        {"no .git", std::nullopt, std::nullopt, Op{}},
        {"relative path with ..", "gitdir: ../modules/project\n", outside + "/", Op{QuelboGitConflictOperation::merge}},
        {"absolute path", ("gitdir:" + outside + "\n").toUtf8(), outside + "/", Op{QuelboGitConflictOperation::merge}},
        {"only the prefix", "gitdir:   \n", std::nullopt, Op{}},
        {"other text", "ref: refs/heads/main\n", std::nullopt, Op{}},
        {"not UTF-8", "gitdir: \xff\xfe", std::nullopt, Op{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(root + "/.git");
        if (c.dotGitFile)
            write(root + "/.git", *c.dotGitFile);
        const auto gitDir = QuelboGitConflict::gitDirectory(QUrl::fromLocalFile(root));
        EXPECT_EQ(gitDir ? std::optional(gitDir->toLocalFile()) : std::nullopt, c.gitDir);
        EXPECT_EQ(QuelboGitConflict::detect(QUrl::fromLocalFile(root)), c.operation);
    }

    // A .git folder: each marker alone, and the one that wins when several stand.
    QFile::remove(root + "/.git");
    QDir().mkpath(root + "/.git");
    struct Markers {
        QStringList files;
        Op operation;
    };
    // The last two rows fix the order of precedence: a rebase wins over a merge, and a merge over
    // a cherry-pick. The loop writes every marker as a plain file, even rebase-merge, which git
    // creates as a folder, so detection must go by existence and not by kind.
    const Markers markerCases[] = {
        {{"MERGE_HEAD"}, Op{QuelboGitConflictOperation::merge}},
        {{"rebase-merge"}, Op{QuelboGitConflictOperation::rebase}},
        {{"rebase-apply"}, Op{QuelboGitConflictOperation::rebase}},
        {{"CHERRY_PICK_HEAD"}, Op{QuelboGitConflictOperation::cherryPick}},
        {{"REVERT_HEAD"}, Op{QuelboGitConflictOperation::revert}},
        // Left behind by a finished rebase, it starts nothing.
        {{"REBASE_HEAD"}, Op{}},
        {{"MERGE_HEAD", "rebase-merge"}, Op{QuelboGitConflictOperation::rebase}},
        {{"CHERRY_PICK_HEAD", "MERGE_HEAD"}, Op{QuelboGitConflictOperation::merge}},
    };
    for (const Markers &c : markerCases) {
        SCOPED_TRACE(c.files.join(u'+').toStdString());
        for (const QString &file : c.files)
            write(root + "/.git/" + file, "x");
        EXPECT_EQ(QuelboGitConflict::detect(QUrl::fromLocalFile(root)), c.operation);
        // The markers are removed again, or they would add to those of the next row.
        for (const QString &file : c.files)
            QFile::remove(root + "/.git/" + file);
    }
}

TEST_F(GitConflictTest, RealCherryPickAndRevertStandUntilTheyEnd)
{
    const QString topic = [&] {
        QProcess process;
        process.setWorkingDirectory(repo);
        process.start("git", {"rev-parse", "topic"});
        process.waitForFinished();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }();
    EXPECT_NE(git(repo, {"cherry-pick", topic}), 0);
    EXPECT_EQ(QuelboGitConflict::detect(QUrl::fromLocalFile(repo)), Op{QuelboGitConflictOperation::cherryPick});
    ASSERT_EQ(git(repo, {"cherry-pick", "--abort"}), 0);
    EXPECT_EQ(QuelboGitConflict::detect(QUrl::fromLocalFile(repo)), Op{});
    // HEAD~1 is the "base" commit, which added a.txt. Undoing it would delete a file that the
    // later commit on main has changed, so git stops with a conflict.
    EXPECT_NE(git(repo, {"revert", "--no-edit", "HEAD~1"}), 0);
    EXPECT_EQ(QuelboGitConflict::detect(QUrl::fromLocalFile(repo)), Op{QuelboGitConflictOperation::revert});
}

TEST(GitConflictTitlesTest, EachOperationIsNamedForItsButtonsAndItsGitCommand)
{
    struct Case {
        QuelboGitConflictOperation operation;
        const char *abort;
        const char *command;
    };
    // The button title and the git subcommand are spelled separately: cherryPick gives
    // "Cherry-Pick" in the title and "cherry-pick" for git.
    for (const Case &c : {Case{QuelboGitConflictOperation::merge, "Abort Merge", "merge"},
                          Case{QuelboGitConflictOperation::rebase, "Abort Rebase", "rebase"},
                          Case{QuelboGitConflictOperation::cherryPick, "Abort Cherry-Pick", "cherry-pick"},
                          Case{QuelboGitConflictOperation::revert, "Abort Revert", "revert"}}) {
        EXPECT_EQ(QuelboGitConflict::abortTitle(c.operation), QString::fromLatin1(c.abort));
        EXPECT_EQ(QuelboGitConflict::gitCommand(c.operation), QString::fromLatin1(c.command));
    }
}

} // namespace
