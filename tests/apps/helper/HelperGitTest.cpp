/*
 * Runs the Helper's git operations on real repositories and checks them against the files on disk
 * and against git run directly. Requests go in by two ways: the typed client, which may refuse an
 * argument before sending it, and helper.post(), which reaches the git route without those checks.
 * SetUp starts a Helper and makes an empty folder that is not yet a repository, so a test
 * initializes it first, and gives git an identity before it commits. Later steps in a test build
 * on the commits and branches of earlier ones, so their order matters.
 */
#include "StandInHelper.h"

#include "apps/quelbo/helper_client/QuelboHelperAccountClient.h"
#include "apps/quelbo/helper_client/QuelboHelperGitClient.h"

#include <QJsonArray>

#include <QTcpServer>

#include <future>
#include <tuple>

namespace {

using Client = QuelboHelperClient;

// WriteOnly empties an existing file, so the content replaces the whole of it. The QFile closes
// when it goes out of scope, so git sees the bytes once this returns.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened reads as empty, just like a file with nothing in it. Where the
// difference matters, the caller has to check for emptiness first.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Unwraps a result without ending the test: a failure is recorded under the given label and a
// default value is returned, so T must be default constructible. The error is read only when there
// is one.
template <typename T>
T expectValue(const Client::Result<T> &result, const char *what)
{
    EXPECT_TRUE(result.has_value()) << what << ": "
                                    << (result ? std::string() : quelboExternalHelperErrorMessage(result.error()).toStdString());
    return result.value_or(T{});
}

// The counterpart of expectValue() for operations that return nothing but success or an error.
void expectDone(const Client::Result<void> &result, const char *what)
{
    EXPECT_TRUE(result.has_value()) << what << ": "
                                    << (result ? std::string() : quelboExternalHelperErrorMessage(result.error()).toStdString());
}

class HelperGitTest : public ::testing::Test {
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so tests can rely on a
    // started Helper. The folder gets no files and no .git.
    void SetUp() override
    {
        ASSERT_TRUE(helper.start());
        folder = makeProject(helper.home.path(), QStringLiteral("repo"), {});
        url = QUrl::fromLocalFile(folder);
    }

    // Asks the Helper for the list on each call, so it sees branches made since the last one. It
    // matches the short name, which git lengthens when a tag shares it; such a branch has to be
    // looked up by fullName. A failed listing is recorded and gives nullopt.
    std::optional<QuelboHelperGitClient::GitBranch> branchNamed(const QString &name)
    {
        for (const auto &branch : expectValue(helper.client().git().branches(url), "branches"))
            if (branch.name == name)
                return branch;
        return std::nullopt;
    }

    StandInHelper helper;
    QString folder;
    QUrl url;
};

TEST_F(HelperGitTest, InitialiseStageCommitHistoryBranchAndMergeWithAConflict)
{
    Client &client = helper.client();
    // Has to come before the first commit, because git refuses to commit without a name and an
    // address.
    auto identity = client.accounts().setGitIdentity(QStringLiteral("Ada Lovelace"), QStringLiteral("ada@example.com"));
    ASSERT_TRUE(identity.has_value()) << quelboExternalHelperErrorMessage(identity.error()).toStdString();
    EXPECT_EQ(identity->gitUserName, QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(identity->gitUserEmail, QStringLiteral("ada@example.com"));

    expectDone(client.git().initialize(url), "initialize");
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/.git")).isDir());
    // A repository without commits has an empty history, not a failure.
    EXPECT_TRUE(expectValue(client.git().history(url, 100), "empty history").isEmpty());
    EXPECT_EQ(expectValue(client.git().historyCount(url), "empty history's count"), 0);

    writeFile(folder + QStringLiteral("/a.txt"), "one\n");
    writeFile(folder + QStringLiteral("/b.txt"), "keep\n");
    auto untracked = expectValue(client.git().status(url), "status");
    ASSERT_EQ(untracked.size(), 2);
    EXPECT_EQ(untracked[0].status, QStringLiteral("??"));

    // The last argument chooses the direction: false unstages, true stages. Here nothing is staged
    // and there is no HEAD to reset to, yet unstaging must still succeed.
    expectDone(client.git().stage(url, {QStringLiteral("a.txt"), QStringLiteral("b.txt")}, false), "unstage before any commit");
    expectDone(client.git().stage(url, {QStringLiteral("a.txt"), QStringLiteral("b.txt")}, true), "stage");
    auto staged = expectValue(client.git().status(url), "status");
    ASSERT_EQ(staged.size(), 2);
    EXPECT_EQ(staged[0].status, QStringLiteral("A "));
    // The message is sent with blanks and a newline round it; the history below expects the bare
    // subject.
    EXPECT_TRUE(expectValue(client.git().commit(url, QStringLiteral("  first commit \n"), false), "commit").contains(QStringLiteral("first commit")));

    // A rename reads as the new path with the old one beside it.
    ASSERT_TRUE(QFile::rename(folder + QStringLiteral("/b.txt"), folder + QStringLiteral("/c.txt")));
    // Both paths are staged because git pairs a removal and an addition in the index into one
    // rename. With c.txt alone, status would list an added file and a missing one.
    expectDone(client.git().stage(url, {QStringLiteral("b.txt"), QStringLiteral("c.txt")}, true), "stage rename");
    auto renamed = expectValue(client.git().status(url), "status");
    ASSERT_EQ(renamed.size(), 1);
    EXPECT_TRUE(renamed[0].status.startsWith(QLatin1Char('R')));
    EXPECT_EQ(renamed[0].path, QStringLiteral("c.txt"));
    EXPECT_EQ(renamed[0].originalPath, QStringLiteral("b.txt"));
    expectValue(client.git().commit(url, QStringLiteral("rename"), false), "commit rename");

    auto history = expectValue(client.git().history(url, 100), "history");
    // Newest first: index 0 is the rename and index 1 the first commit.
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].subject, QStringLiteral("rename"));
    EXPECT_EQ(history[1].subject, QStringLiteral("first commit"));
    EXPECT_EQ(history[1].author, QStringLiteral("Ada Lovelace"));
    EXPECT_TRUE(history[1].date.has_value());
    EXPECT_TRUE(history[1].hash.startsWith(history[1].shortHash));
    EXPECT_EQ(expectValue(client.git().history(url, 1), "limited history").size(), 1);
    // A page further down the history passes over the newer commits.
    EXPECT_EQ(expectValue(client.git().historyCount(url), "history count"), 2);
    // The third argument is how many of the newest commits to pass over: of two commits, 1 leaves
    // the first one, and 2 leaves an empty list that still counts as success.
    const auto older = expectValue(client.git().history(url, 100, 1), "history after one");
    ASSERT_EQ(older.size(), 1);
    EXPECT_EQ(older[0].hash, history[1].hash);
    EXPECT_TRUE(expectValue(client.git().history(url, 100, 2), "history past its end").isEmpty());
    // The first commit has no parent to compare with, so its diff must show the whole file as
    // added.
    EXPECT_TRUE(expectValue(client.git().commitDiff(url, history[1].hash), "commit diff").contains(QStringLiteral("+one")));

    auto branches = expectValue(client.git().branches(url), "branches");
    ASSERT_EQ(branches.size(), 1);
    // The first branch is read from the list because its name depends on git's configuration. It
    // is kept for the checkout further down.
    const QuelboHelperGitClient::GitBranch base = branches[0];
    EXPECT_TRUE(base.isCurrent);
    EXPECT_FALSE(base.isRemote);
    EXPECT_TRUE(base.fullName.startsWith(QStringLiteral("refs/heads/")));

    // Creating a branch also switches to it, which the isCurrent check below confirms and the
    // commit on it relies on.
    expectValue(client.git().createBranch(url, QStringLiteral("feature")), "create branch");
    auto feature = branchNamed(QStringLiteral("feature"));
    ASSERT_TRUE(feature.has_value());
    EXPECT_TRUE(feature->isCurrent);
    writeFile(folder + QStringLiteral("/a.txt"), "feature\n");
    expectDone(client.git().stage(url, {QStringLiteral("a.txt")}, true), "stage feature");
    expectValue(client.git().commit(url, QStringLiteral("feature change"), false), "commit feature");

    expectValue(client.git().checkout(url, base), "checkout base");
    EXPECT_EQ(readFile(folder + QStringLiteral("/a.txt")), QByteArray("one\n"));
    // Both branches now change the same line, from "one" to "feature" on one side and to "base" on
    // the other, so git cannot merge them by itself.
    writeFile(folder + QStringLiteral("/a.txt"), "base\n");
    expectDone(client.git().stage(url, {QStringLiteral("a.txt")}, true), "stage base");
    expectValue(client.git().commit(url, QStringLiteral("base change"), false), "commit base");

    auto merge = client.git().merge(url, *branchNamed(QStringLiteral("feature")));
    // A conflict is a successful result that carries the files in question, not an error.
    ASSERT_TRUE(merge.has_value()) << quelboExternalHelperErrorMessage(merge.error()).toStdString();
    EXPECT_EQ(merge->conflictFiles, QList<QString>{QStringLiteral("a.txt")});
    EXPECT_TRUE(merge->output.contains(QStringLiteral("CONFLICT")));
    // The markers name the branch as git does on the command line.
    EXPECT_TRUE(readFile(folder + QStringLiteral("/a.txt")).contains(">>>>>>> feature\n")) << readFile(folder + QStringLiteral("/a.txt")).toStdString();
    auto conflicted = expectValue(client.git().status(url), "status in conflict");
    ASSERT_EQ(conflicted.size(), 1);
    EXPECT_TRUE(conflicted[0].isConflicted());

    // A merge has nothing to skip: the Helper refuses the step, git is not asked.
    auto skipped = client.git().sequenceStep(url, QStringLiteral("merge"), QStringLiteral("skip"));
    ASSERT_FALSE(skipped.has_value());
    EXPECT_TRUE(quelboExternalHelperErrorMessage(skipped.error()).contains(QStringLiteral("merge-skip")));
    // git keeps MERGE_HEAD while a merge is unfinished, so its presence shows that the refused
    // step left the merge open for the abort that follows.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/.git/MERGE_HEAD")));
    expectValue(client.git().sequenceStep(url, QStringLiteral("merge"), QStringLiteral("abort")), "merge abort");
    EXPECT_TRUE(expectValue(client.git().status(url), "status after abort").isEmpty());
    // A commit's paths are the project's: one leaving it is refused before anything runs.
    EXPECT_FALSE(client.git().commitPaths(url, QStringLiteral("outside"), false, {QStringLiteral("../elsewhere.txt")}).has_value());
    // After the abort HEAD is still the "base change" commit. The text comes back whole, with its
    // final newline.
    EXPECT_EQ(expectValue(client.git().fileAtHead(url, QStringLiteral("a.txt")), "file at head"), QStringLiteral("base\n"));

    // Discard puts the working copy back.
    writeFile(folder + QStringLiteral("/a.txt"), "scratch\n");
    expectDone(client.git().discard(url, {QStringLiteral("a.txt")}), "discard");
    EXPECT_EQ(readFile(folder + QStringLiteral("/a.txt")), QByteArray("base\n"));
}

// The window reloads its status while it stages or commits; a status that
// rewrote the index would hold its lock and make the other write fail.
TEST_F(HelperGitTest, AStatusLeavesTheIndexAsItFoundIt)
{
    Client &client = helper.client();
    ASSERT_TRUE(client.accounts().setGitIdentity(QStringLiteral("Ada"), QStringLiteral("ada@example.com")).has_value());
    expectDone(client.git().initialize(url), "initialize");
    writeFile(folder + QStringLiteral("/a.txt"), "one\n");
    expectDone(client.git().stage(url, {QStringLiteral("a.txt")}, true), "stage");
    expectValue(client.git().commit(url, QStringLiteral("First"), false), "commit");

    // The same text with a newer time: git would refresh the index's record of it.
    QFile touched(folder + QStringLiteral("/a.txt"));
    // ReadWrite keeps the content, where WriteOnly would empty the file and turn this into a real
    // change.
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
    touched.close();
    const QByteArray index = readFile(folder + QStringLiteral("/.git/index"));
    // readFile() returns nothing on failure, and two empty results would compare equal below.
    ASSERT_FALSE(index.isEmpty());

    // The new time makes git compare the content again; an empty list shows that it found the text
    // unchanged.
    EXPECT_TRUE(expectValue(client.git().status(url), "status").isEmpty());
    EXPECT_EQ(readFile(folder + QStringLiteral("/.git/index")), index);
}

TEST_F(HelperGitTest, FailuresComeBackInGitsOwnWords)
{
    Client &client = helper.client();
    expectDone(client.git().initialize(url), "initialize");
    auto identity = client.accounts().setGitIdentity(QStringLiteral("Ada"), QStringLiteral("ada@example.com"));
    ASSERT_TRUE(identity.has_value());

    // git prints "nothing to commit" on standard output, not on standard error, so the error
    // message has to draw on that stream too.
    auto nothing = client.git().commit(url, QStringLiteral("empty"), false);
    ASSERT_FALSE(nothing.has_value());
    EXPECT_EQ(nothing.error().code, QuelboExternalHelperErrorCode::gitFailed);
    EXPECT_TRUE(nothing.error().message.contains(QStringLiteral("nothing to commit"))) << nothing.error().message.toStdString();

    // A branch built by hand, as no listing of this repository contains it. Its name is well
    // formed, so the refusal expected is git's own.
    auto missing = client.git().checkout(url, QuelboHelperGitClient::GitBranch{QStringLiteral("refs/heads/nope"), QStringLiteral("nope"), false, false, std::nullopt});
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().code, QuelboExternalHelperErrorCode::gitFailed);

    // Sent straight to the channel, past the client's own checks.
    for (const auto &[operation, field, value] :
         {std::tuple{QStringLiteral("create-branch"), QStringLiteral("branch"), QJsonValue(QStringLiteral("--force"))},
          std::tuple{QStringLiteral("discard"), QStringLiteral("paths"), QJsonValue(QJsonArray{QStringLiteral("../outside")})},
          std::tuple{QStringLiteral("commit-diff"), QStringLiteral("hash"), QJsonValue(QStringLiteral("--output=/tmp/x"))},
          std::tuple{QStringLiteral("clone"), QStringLiteral("remoteURL"), QJsonValue(QStringLiteral("--upload-pack=touch /tmp/x"))}}) {
        SCOPED_TRACE(operation.toStdString());
        // One field changes per row. "../outside" leaves the project, and the other values start
        // with dashes, so git could take them for options: --output names a file to write,
        // --upload-pack a program to run.
        const auto reply = helper.post(QStringLiteral("v1/git/command"),
                                       {{QStringLiteral("projectPath"), folder},
                                        {QStringLiteral("operation"), operation},
                                        {field, value},
                                        {QStringLiteral("destinationPath"), folder + QStringLiteral("/clone")},
                                        {QStringLiteral("requestID"), QStringLiteral("G")}});
        // The refusal is not an HTTP error: the reply has status 200, ok is false, and the body
        // has the same three fields as that of a command that ran.
        ASSERT_EQ(reply.status, 200);
        EXPECT_FALSE(reply.body.value(QStringLiteral("ok")).toBool());
        for (const char *key : {"exitCode", "stdout", "stderr"})
            EXPECT_TRUE(reply.body.contains(QLatin1String(key))) << key;
    }
}

// A merge is committed under the branch's short name unless that name
// means a tag to git; a pull with nothing to pull says so once.
TEST_F(HelperGitTest, MergesAndPullsSayWhatGitSays)
{
    Client &client = helper.client();
    expectDone(client.git().initialize(url), "initialize");
    ASSERT_TRUE(client.accounts().setGitIdentity(QStringLiteral("Ada"), QStringLiteral("ada@example.com")).has_value());
    // Runs git directly, past the Helper, so that the test alone decides the shape of the
    // repository. A failure or a run over 20 seconds is recorded and the test goes on. Trimming
    // drops the final newline, so the output can be used as an argument, as base is below.
    const auto run = [](const QString &in, const QStringList &arguments) {
        QProcess git;
        git.setWorkingDirectory(in);
        git.start(QStringLiteral("git"), arguments);
        EXPECT_TRUE(git.waitForFinished(20000) && git.exitCode() == 0) << arguments.join(u' ').toStdString() << git.readAllStandardError().toStdString();
        return QString::fromUtf8(git.readAllStandardOutput()).trimmed();
    };
    writeFile(folder + QStringLiteral("/a.txt"), "one\n");
    run(folder, {QStringLiteral("add"), QStringLiteral("a.txt")});
    run(folder, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("first")});
    const QString base = run(folder, {QStringLiteral("branch"), QStringLiteral("--show-current")});
    // Each branch starts at the first commit, adds one file named after itself and returns to the
    // base branch, so the two can be merged one after the other without a conflict.
    for (const QString &name : {QStringLiteral("theirs-ours"), QStringLiteral("tagged")}) {
        run(folder, {QStringLiteral("checkout"), QStringLiteral("-qb"), name});
        writeFile(folder + QLatin1Char('/') + name + QStringLiteral(".txt"), "x\n");
        run(folder, {QStringLiteral("add"), QStringLiteral(".")});
        run(folder, {QStringLiteral("commit"), QStringLiteral("-qm"), name});
        run(folder, {QStringLiteral("checkout"), QStringLiteral("-q"), base});
    }
    // The tag stands on the first commit, which the base branch already contains. Merging the tag
    // by mistake would bring in nothing, and tagged.txt would be missing.
    run(folder, {QStringLiteral("tag"), QStringLiteral("tagged"), QStringLiteral("HEAD")});
    // A commit of its own makes the base branch diverge from the other two. Without it the first
    // merge would be a fast-forward, with no merge commit whose subject could be checked.
    writeFile(folder + QStringLiteral("/b.txt"), "two\n");
    run(folder, {QStringLiteral("add"), QStringLiteral("b.txt")});
    run(folder, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("second")});

    ASSERT_TRUE(client.git().merge(url, *branchNamed(QStringLiteral("theirs-ours"))).has_value());
    EXPECT_EQ(run(folder, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")}),
              QStringLiteral("Merge branch 'theirs-ours'"));
    // git lists the branch as "heads/tagged" beside the tag.
    std::optional<QuelboHelperGitClient::GitBranch> taggedBranch;
    // branchNamed("tagged") would not find it under that longer name, while the full name is the
    // same with or without a tag.
    for (const auto &branch : expectValue(client.git().branches(url), "branches"))
        if (branch.fullName == u"refs/heads/tagged")
            taggedBranch = branch;
    ASSERT_TRUE(taggedBranch);
    const auto tagged = client.git().merge(url, *taggedBranch);
    ASSERT_TRUE(tagged.has_value()) << quelboExternalHelperErrorMessage(tagged.error()).toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/tagged.txt"))) << "the branch was merged, not the tag of its name";

    const QString clone = helper.home.path() + QStringLiteral("/clone");
    // A fresh clone already has everything its origin has, so the pull that follows finds nothing
    // new.
    run(helper.home.path(), {QStringLiteral("clone"), QStringLiteral("-q"), folder, clone});
    const auto pulled = client.git().pull(QUrl::fromLocalFile(clone), false);
    ASSERT_TRUE(pulled.has_value()) << quelboExternalHelperErrorMessage(pulled.error()).toStdString();
    // Counted, not just looked for, so that the same line given twice fails.
    EXPECT_EQ(pulled->count(QStringLiteral("Already up to date.")), 1) << pulled->toStdString();
}

TEST_F(HelperGitTest, BranchesWhoseShortNameReadsAsAnOptionAreRefused)
{
    expectDone(helper.client().git().initialize(url), "initialize");
    writeFile(folder + QStringLiteral("/kept.txt"), "kept\n");
    // The commit comes before the refs because HEAD must point at something for them to copy. Its
    // identity is given with -c, as this test sets none through the Helper. The refs are written
    // with update-ref, since git branch refuses a name that begins with a dash.
    for (const QStringList &arguments :
         {QStringList{QStringLiteral("add"), QStringLiteral("kept.txt")},
          QStringList{QStringLiteral("-c"), QStringLiteral("user.name=A"), QStringLiteral("-c"), QStringLiteral("user.email=a@b"),
                      QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("one")},
          // Refs a cloned repository can hold.
          QStringList{QStringLiteral("update-ref"), QStringLiteral("refs/heads/--orphan=wipe"), QStringLiteral("HEAD")},
          QStringList{QStringLiteral("update-ref"), QStringLiteral("refs/heads/--detach"), QStringLiteral("HEAD")},
          QStringList{QStringLiteral("update-ref"), QStringLiteral("refs/remotes/origin/--orphan=x"), QStringLiteral("HEAD")}})
        ASSERT_EQ(runProgram(QStringLiteral("/usr/bin/git"), arguments, folder), 0) << arguments.join(' ').toStdString();
    // The branch HEAD names at the start, which each refused request must leave in place.
    QString headBefore;
    runProgram(QStringLiteral("/usr/bin/git"), {QStringLiteral("symbolic-ref"), QStringLiteral("HEAD")}, folder, &headBefore);

    // The full refs look harmless, but the short name is what git would read as an option:
    // refs/heads/--detach becomes --detach, and refs/remotes/origin/--orphan=x ends in --orphan=x.
    for (const auto &[operation, ref] : {std::pair{QStringLiteral("checkout"), QStringLiteral("refs/heads/--orphan=wipe")},
                                         std::pair{QStringLiteral("checkout"), QStringLiteral("refs/heads/--detach")},
                                         std::pair{QStringLiteral("checkout"), QStringLiteral("refs/remotes/origin/--orphan=x")},
                                         std::pair{QStringLiteral("merge"), QStringLiteral("refs/heads/--detach")}}) {
        SCOPED_TRACE((operation + QLatin1Char(' ') + ref).toStdString());
        const auto reply = helper.post(QStringLiteral("v1/git/command"), {{QStringLiteral("projectPath"), folder},
                                                                          {QStringLiteral("operation"), operation},
                                                                          {QStringLiteral("branch"), ref},
                                                                          {QStringLiteral("requestID"), QStringLiteral("R")}});
        EXPECT_FALSE(reply.body.value(QStringLiteral("ok")).toBool());
        EXPECT_EQ(readFile(folder + QStringLiteral("/kept.txt")), QByteArray("kept\n"));
        QString head;
        runProgram(QStringLiteral("/usr/bin/git"), {QStringLiteral("symbolic-ref"), QStringLiteral("HEAD")}, folder, &head);
        // Either option would show here: --orphan=wipe would make HEAD name refs/heads/wipe, and
        // --detach would leave it naming no branch, so symbolic-ref would print none.
        EXPECT_EQ(head, headBefore);
    }
    // The branch list shows them; the client refuses them before sending.
    auto listed = branchNamed(QStringLiteral("--detach"));
    ASSERT_TRUE(listed.has_value());
    EXPECT_FALSE(helper.client().git().checkout(url, *listed).has_value());
}

TEST_F(HelperGitTest, StopByRequestIdentifierEndsAHangingGitCommand)
{
    // A remote that accepts the connection and never answers.
    QTcpServer silent;
    // With no port given the system picks a free one, which serverPort() then puts into the
    // remote's address.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    expectDone(helper.client().git().initialize(url), "initialize");
    ASSERT_EQ(runProgram(QStringLiteral("/usr/bin/git"),
                         {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"),
                          QStringLiteral("http://127.0.0.1:%1/repo.git").arg(silent.serverPort())},
                         folder),
              0);
    // The call blocks until git ends, so it runs on a thread of its own while this one sends the
    // stop. The future's destructor waits for that thread, so the captured references stay valid
    // even if an assertion leaves the test early.
    auto fetch = std::async(std::launch::async, [&] {
        // The requestID is the only link between the two calls: the stop below names the same
        // "FETCH-1".
        return helper.post(QStringLiteral("v1/git/command"),
                           {{QStringLiteral("projectPath"), folder},
                            {QStringLiteral("operation"), QStringLiteral("fetch")},
                            {QStringLiteral("requestID"), QStringLiteral("FETCH-1")}},
                           120);
    });
    // git is running once it has called the silent remote.
    ASSERT_TRUE(silent.waitForNewConnection(30000));
    // The stop the client sends when its caller gives up.
    EXPECT_TRUE(helper.post(QStringLiteral("v1/python/stop"), {{QStringLiteral("requestID"), QStringLiteral("FETCH-1")}}, 3)
                    .body.value(QStringLiteral("stopped")).toBool());
    // The remote never answers, so the fetch ending within this time shows that the stop took
    // effect. get() follows only once the result is there, since it would otherwise wait without a
    // limit.
    ASSERT_EQ(fetch.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const auto reply = fetch.get();
    EXPECT_FALSE(reply.body.value(QStringLiteral("ok")).toBool());
    // toInteger() gives 0 for a field that is absent, so a reply without an exit code fails here
    // as well.
    EXPECT_NE(reply.body.value(QStringLiteral("exitCode")).toInteger(), 0);
}

} // namespace
