/*
 * Tests Git support on two levels. The reader tests give the parsers bytes, either printed by git
 * in a temporary repository or built by hand from zero-terminated fields. The request tests set
 * the fake Helper's reply, call the client, and check both the result and the recorded requests.
 * Wrong versions, paths, branch names and addresses must be refused before a Git command goes out,
 * so these tests count commands too. A command that times out or is cancelled while pending must
 * be followed by a stop request with the same requestID.
 */
#include "HelperClientFixture.h"

#include "apps/quelbo/helper_client/QuelboHelperGitClient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <thread>

namespace {

// Every field followed by a zero byte, the way the Helper prints its lists.
QByteArray zeroFields(const QList<QByteArray> &fields)
{
    QByteArray out;
    // The zero is added as a char; as a string literal it would count as empty text and add
    // nothing. Since the last field is terminated too, splitting the result at the zeros gives one
    // empty piece more than there are fields.
    for (const QByteArray &field : fields)
        out += field + '\0';
    return out;
}

// The JSON writer escapes control characters, so zero bytes in out reach the client intact. The
// tests for status lists and binary files depend on this.
QByteArray gitReply(bool ok, int exitCode, const QString &out, const QString &err)
{
    return QJsonDocument(QJsonObject{{"ok", ok}, {"exitCode", exitCode}, {"stdout", out}, {"stderr", err}})
        .toJson(QJsonDocument::Compact);
}

// A real repository made with git, for the output formats the Helper prints.
class GitRepository {
public:
    // Shuts out the user's and the system's Git configuration and sets the names and dates, so the
    // output does not depend on the machine. Naming the first branch main does the same for git's
    // configurable default.
    GitRepository()
    {
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("GIT_CONFIG_GLOBAL", "/dev/null");
        env_.insert("GIT_CONFIG_NOSYSTEM", "1");
        env_.insert("GIT_AUTHOR_NAME", "Ada Lovelace");
        env_.insert("GIT_AUTHOR_EMAIL", "ada@example.com");
        env_.insert("GIT_COMMITTER_NAME", "Ada Lovelace");
        env_.insert("GIT_COMMITTER_EMAIL", "ada@example.com");
        // 12:34:56 at +02:00 is 10:34:56 in UTC, the instant the history test expects.
        env_.insert("GIT_AUTHOR_DATE", "2024-05-01T12:34:56+02:00");
        env_.insert("GIT_COMMITTER_DATE", "2024-05-01T12:34:56+02:00");
        git({"init", "-q", "-b", "main"});
    }
    QString path() const { return dir_.path(); }
    void write(const QString &name, const QByteArray &content)
    {
        // Creates the folders in name first. For a bare file name the path is ".", which exists
        // already.
        QDir(dir_.path()).mkpath(QFileInfo(name).path());
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Opening with WriteOnly empties an existing file, so a second write replaces the content.
        // The file is flushed and closed when the function returns, before a later git call reads
        // it.
        file.write(content);
    }
    // Waits for git to end and returns its standard output only. Pass false for mustSucceed where
    // a non-zero exit is expected, as with a merge that conflicts.
    QByteArray git(const QStringList &arguments, bool mustSucceed = true)
    {
        QProcess process;
        // Applies to the child process only; the environment of the test process stays as it was.
        process.setProcessEnvironment(env_);
        process.setWorkingDirectory(dir_.path());
        process.start("git", arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        if (mustSucceed) {
            EXPECT_EQ(process.exitCode(), 0) << qPrintable(arguments.join(' ')) << process.readAllStandardError().constData();
        }
        return process.readAllStandardOutput();
    }

private:
    // Deletes the folder when the repository object goes away, so the object has to live as long
    // as git is run in it.
    QTemporaryDir dir_;
    QProcessEnvironment env_;
};

TEST(GitReaders, StatusOfARealRepositoryWithARename)
{
    GitRepository repo;
    repo.write("old name.txt", "one\n");
    repo.write("kept.txt", "kept\n");
    repo.git({"add", "."});
    repo.git({"commit", "-q", "-m", "first"});
    repo.git({"mv", "old name.txt", "new name.txt"});
    repo.write("kept.txt", "changed\n");
    repo.write("fresh.txt", "new\n");

    // With -z git leaves names with spaces unquoted and prints a rename as two fields, the new
    // name first: "R  new name.txt", then "old name.txt".
    const QByteArray output = repo.git({"status", "--porcelain=v1", "-z"});
    // Makes sure git saw a rename at all before the parser is judged by it.
    ASSERT_TRUE(output.contains("R  new name.txt")) << output.constData();
    const auto changes = QuelboHelperGitClient::parseGitStatusEntries(output);
    const QList<QuelboHelperGitClient::GitChange> expected{
        {"R ", "new name.txt", QString("old name.txt")},
        {" M", "kept.txt", std::nullopt},
        {"??", "fresh.txt", std::nullopt},
    };
    EXPECT_EQ(QSet<QuelboHelperGitClient::GitChange>(changes.begin(), changes.end()),
              QSet<QuelboHelperGitClient::GitChange>(expected.begin(), expected.end()));
    // The sets above ignore order but would also hide a change that was parsed twice, so the list
    // itself is counted.
    EXPECT_EQ(changes.size(), 3);
}

TEST(GitReaders, MergeConflictShowsAsConflicted)
{
    GitRepository repo;
    repo.write("a.txt", "base\n");
    repo.git({"add", "."});
    repo.git({"commit", "-q", "-m", "base"});
    repo.git({"checkout", "-q", "-b", "topic"});
    repo.write("a.txt", "topic\n");
    repo.git({"commit", "-q", "-am", "topic"});
    repo.git({"checkout", "-q", "main"});
    repo.write("a.txt", "main\n");
    repo.git({"commit", "-q", "-am", "main"});
    // Both branches changed the same line, so the merge stops with a conflict and a non-zero exit
    // code.
    repo.git({"merge", "topic"}, false);

    const auto changes = QuelboHelperGitClient::parseGitStatusEntries(repo.git({"status", "--porcelain=v1", "-z"}));
    // A conflicted file is one record, not one for each side.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].status, "UU");
    EXPECT_EQ(changes[0].path, "a.txt");
    EXPECT_TRUE(changes[0].isConflicted());
}

TEST(GitReaders, BranchesOfARealRepository)
{
    GitRepository repo;
    repo.write("a.txt", "a\n");
    repo.git({"add", "."});
    repo.git({"commit", "-q", "-m", "first"});
    repo.git({"branch", "feature/x"});
    // Trimmed because rev-parse ends its output with a line feed.
    const QString head = QString::fromUtf8(repo.git({"rev-parse", "HEAD"})).trimmed();
    repo.git({"remote", "add", "origin", "/nonexistent/origin.git"});
    // Writes the remote-tracking refs directly. Nothing is fetched, so the origin address does not
    // have to exist.
    repo.git({"update-ref", "refs/remotes/origin/main", head});
    repo.git({"symbolic-ref", "refs/remotes/origin/HEAD", "refs/remotes/origin/main"});
    // Has to follow the commands that add the remote and its ref, because git refuses an upstream
    // it cannot find.
    repo.git({"branch", "--set-upstream-to=origin/main", "main"});

    // git puts a line feed after each ref, behind the last zero byte. Every record but the first
    // therefore begins with a line feed, which must not end up in the branch name.
    const QByteArray output = repo.git(
        {"for-each-ref", "--format=%(refname)%00%(refname:short)%00%(HEAD)%00%(upstream:short)%00", "refs/heads",
         "refs/remotes"});
    const auto branches = QuelboHelperWire::parseGitBranches(output);
    // git also prints refs/remotes/origin/HEAD, but that is only a pointer to origin/main and must
    // not appear as a branch.
    const QList<QuelboHelperGitClient::GitBranch> expected{
        {"refs/heads/feature/x", "feature/x", false, false, std::nullopt},
        {"refs/heads/main", "main", false, true, QString("origin/main")},
        {"refs/remotes/origin/main", "origin/main", true, false, std::nullopt},
    };
    // Percent encoding keeps the zero bytes visible in a failure message; printed directly, the
    // text would end at the first one.
    EXPECT_EQ(branches, expected) << output.toPercentEncoding().constData();
}

// Fields are read in groups of four: full name, short name, HEAD mark, upstream. An asterisk marks
// the current branch, even with a space after it, while a plus does not. Names and upstream are
// trimmed, an empty upstream means none, and an empty full name drops its group but not the next
// one.
TEST(GitReaders, BranchFieldRules)
{
    struct Case {
        QByteArray output;
        QList<QuelboHelperGitClient::GitBranch> branches;
    };
    // The case with seven pieces needs chopped(1): with the last zero left in place, splitting
    // would give an eighth, empty piece, and x, y, z would become a full group.
    const Case cases[] = {
        {zeroFields({"refs/remotes/up/HEAD", "up/HEAD", " ", ""}), {}},
        {zeroFields({"refs/remotes/up/dev", "up/dev", "", ""}), {{"refs/remotes/up/dev", "up/dev", true, false, std::nullopt}}},
        {zeroFields({"refs/heads/a", "a", "* ", ""}), {{"refs/heads/a", "a", false, true, std::nullopt}}},
        {zeroFields({"refs/heads/a", "a", "+", ""}), {{"refs/heads/a", "a", false, false, std::nullopt}}},
        // Seven pieces: the last three are no group.
        {zeroFields({"refs/heads/a", "a", "", "", "x", "y", "z"}).chopped(1), {{"refs/heads/a", "a", false, false, std::nullopt}}},
        {zeroFields({"", "b", "", "", " refs/heads/c ", "c", "", " origin/c "}),
         {{"refs/heads/c", "c", false, false, QString("origin/c")}}},
        {zeroFields({"refs/heads/a", "a"}), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboHelperWire::parseGitBranches(c.output), c.branches) << c.output.toPercentEncoding().constData();
}

TEST(GitReaders, HistoryOfARealRepository)
{
    GitRepository repo;
    repo.write("a.txt", "a\n");
    repo.git({"add", "."});
    repo.git({"commit", "-q", "-m", "first commit"});
    repo.write("a.txt", "b\n");
    repo.git({"commit", "-q", "-am", "second: with a colon"});

    // With -z a zero byte also ends each commit, so the output is one flat run of five fields per
    // commit with no line feeds between them.
    const QByteArray output = repo.git({"log", "-z", "-n", "100", "--format=%H%x00%h%x00%an%x00%aI%x00%s"});
    const auto commits = QuelboHelperWire::parseGitHistory(output);
    // git log starts at HEAD, so index 0 is the second commit.
    ASSERT_EQ(commits.size(), 2) << output.toPercentEncoding().constData();
    EXPECT_EQ(commits[0].subject, "second: with a colon");
    EXPECT_EQ(commits[1].subject, "first commit");
    EXPECT_EQ(commits[0].author, "Ada Lovelace");
    EXPECT_EQ(commits[0].hash.size(), 40);
    EXPECT_TRUE(commits[0].hash.startsWith(commits[0].shortHash));
    ASSERT_TRUE(commits[0].date.has_value());
    EXPECT_EQ(commits[0].date->toUTC(), QDateTime(QDate(2024, 5, 1), QTime(10, 34, 56), Qt::UTC));
}

TEST(GitReaders, HistoryFieldRules)
{
    // A date that is not in the internet form keeps the commit without a date;
    // an empty hash ends the list.
    const QByteArray output = zeroFields({"h1", "s1", "A", "yesterday", "one", "h2", "s2", "B", "2024-05-01T12:34:56.5Z",
                                          "two", "", "", "", "", "", "h3", "s3", "C", "", "three"});
    // The date of h2 has a fraction of a second and is refused just like "yesterday", but both
    // commits stay. The third group has an empty hash, so h3 is not reached although its group is
    // complete.
    const auto commits = QuelboHelperWire::parseGitHistory(output);
    ASSERT_EQ(commits.size(), 2);
    EXPECT_EQ(commits[0].hash, "h1");
    EXPECT_FALSE(commits[0].date.has_value());
    EXPECT_FALSE(commits[1].date.has_value());

    struct DateCase {
        const char *text;
        bool parses;
    };
    // The form is strict: a T, seconds, then Z or an offset with a colon. February 30 and hour 25
    // have the right shape but do not exist, and the trailing space fails because nothing is
    // trimmed.
    for (const DateCase &c : {DateCase{"2024-05-01T12:34:56Z", true}, DateCase{"2024-05-01T12:34:56+02:00", true},
                              DateCase{"2024-05-01T12:34:56+0200", false}, DateCase{"2024-05-01 12:34:56Z", false},
                              DateCase{"2024-05-01T12:34Z", false}, DateCase{"", false}, DateCase{"2024-02-30T12:34:56Z", false},
                              DateCase{"2024-05-01T25:34:56Z", false}, DateCase{"2024-05-01T12:34:56+02:0x", false},
                              DateCase{"2024-05-01T12:34:56Z ", false}})
        EXPECT_EQ(QuelboHelperWire::parseGitInternetDate(c.text).has_value(), c.parses) << c.text;
    // The offset moves the instant the date names.
    EXPECT_EQ(QuelboHelperWire::parseGitInternetDate(QStringLiteral("2024-05-01T12:34:56-03:30"))->toUTC(),
              QDateTime(QDate(2024, 5, 1), QTime(16, 4, 56), Qt::UTC));
}

TEST(GitReaders, StatusEdgeRecords)
{
    // Too short is skipped, nothing is trimmed, a trailing rename keeps its own path.
    const QByteArray output = zeroFields({"?? ", " M  padded ", "", "R  last"});
    const auto changes = QuelboHelperGitClient::parseGitStatusEntries(output);
    const QList<QuelboHelperGitClient::GitChange> expected{{" M", " padded ", std::nullopt}, {"R ", "last", std::nullopt}};
    EXPECT_EQ(changes, expected);
}

// Adds to the shared fixture the routes and the request filter that the Git request tests have in
// common.
class GitRequestsTest : public HelperClientTest {
protected:
    // Sets the version that gated operations ask for before they send their command.
    void helperVersion(const QString &version)
    {
        fake.route("GET", "/v1/status",
                   FakeHelper::Response{200, QJsonDocument(QJsonObject{{"ok", true}, {"authenticated", true}, {"version", version}})
                                                 .toJson(QJsonDocument::Compact)});
    }
    // One route serves every Git operation, as the operation is named in the request body. A later
    // call replaces the reply.
    void answerGit(const QByteArray &body, qint64 status = 200)
    {
        fake.route("POST", "/v1/git/command", FakeHelper::Response{status, body});
    }
    // Filters by path because a gated operation also records a status request, which would spoil a
    // plain count. The order of arrival is kept.
    QList<FakeHelper::Request> sent(const QString &path) const
    {
        QList<FakeHelper::Request> matching;
        for (const auto &request : fake.requests()) {
            if (request.path == path)
                matching.append(request);
        }
        return matching;
    }
    // The space in the name shows whether paths are sent unescaped. The tests do not create this
    // folder.
    QUrl project = QUrl::fromLocalFile("/work/my project");
};

TEST_F(GitRequestsTest, ChannelJudgesTheReply)
{
    struct Case {
        qint64 status;
        QByteArray body;
        std::expected<QByteArray, Error> result;
    };
    // Once the reply decodes, ok decides alone: exit code 1 with ok true is a success here, while
    // the Docker client treats it as a failure. For a failed command the message is the trimmed
    // stderr; if that is blank, it is built from the exit code, and stdout is not used. A missing
    // exitCode or a number as stdout makes the reply invalid, and 404 asks for an update.
    const Case cases[] = {
        {200, gitReply(true, 1, "out\n", "warn"), QByteArray("out\n")},
        {200, gitReply(true, 0, "", ""), QByteArray()},
        {200, gitReply(false, 1, "", "  \n \r\n"), std::unexpected(Error{Code::gitFailed, "Git command failed (exit code 1)."})},
        {200, gitReply(false, -9, "x", ""), std::unexpected(Error{Code::gitFailed, "Git command failed (exit code -9)."})},
        {200, gitReply(false, 128, "", "   fatal: not a git repository\n"),
         std::unexpected(Error{Code::gitFailed, "fatal: not a git repository"})},
        {200, R"({"ok":true,"stdout":"x","stderr":""})", std::unexpected(Error::invalidResponse())},
        {200, R"({"ok":true,"exitCode":0,"stdout":3,"stderr":""})", std::unexpected(Error::invalidResponse())},
        {500, R"({"ok":false,"stderr":"boom"})", std::unexpected(Error::invalidResponse())},
        {401, "", std::unexpected(Error::unauthorized())},
        {404, "", std::unexpected(Error::updateRequired())},
    };
    for (const Case &c : cases) {
        answerGit(c.body, c.status);
        QuelboHelperGitClient::GitCommandRequest request;
        request.projectPath = "/p";
        request.operation = "status";
        request.requestID = "R1";
        EXPECT_EQ(client->git().command(request, 5), c.result) << c.status << " " << c.body.constData();
    }
}

TEST_F(GitRequestsTest, TimeOutStopsTheCommandOnce)
{
    fake.route("POST", "/v1/git/command", FakeHelper::Response{.noReply = true});
    fake.route("POST", "/v1/python/stop", FakeHelper::Response{200, R"({"ok":true})"});

    // The braces fill the request by position: project path, operation, empty values, then
    // requestID at the end. A field added before requestID needs another empty value here. The
    // last argument of command is the time limit, which runs out because the route does not reply.
    auto status = client->git().command(QuelboHelperGitClient::GitCommandRequest{"/p", "push", {}, {}, {}, {}, {}, {}, {}, {}, {}, "ID-1"}, 1);
    EXPECT_EQ(status, std::unexpected(Error{Code::gitFailed, "The Git request timed out and was cancelled."}));
    const auto stops = sent("/v1/python/stop");
    // Exactly one stop may go out, and it has to carry the requestID of the command it ends.
    ASSERT_EQ(stops.size(), 1);
    EXPECT_EQ(json(stops[0].body), (QJsonObject{{"requestID", "ID-1"}}));
}

TEST_F(GitRequestsTest, TimeOutWithAnUnreachableStopStillFails)
{
    // The stop request gets no answer either. The call still has to return, and with the time-out
    // error instead of one about the stop.
    fake.route("POST", "/v1/git/command", FakeHelper::Response{.noReply = true});
    fake.route("POST", "/v1/python/stop", FakeHelper::Response{.noReply = true});
    auto status = client->git().command(QuelboHelperGitClient::GitCommandRequest{"/p", "push", {}, {}, {}, {}, {}, {}, {}, {}, {}, "ID-2"}, 1);
    EXPECT_EQ(status, std::unexpected(Error{Code::gitFailed, "The Git request timed out and was cancelled."}));
}

TEST_F(GitRequestsTest, OperationsSendTheirWordsAndFields)
{
    // High enough for each operation in the table; markConflictResolved, for one, is refused with
    // 0.5.0.
    helperVersion("0.5.1");
    // One reply serves all cases: merge needs this JSON in stdout, and for the others it is enough
    // that the call succeeds.
    answerGit(gitReply(true, 0, R"({"output":"Merged","conflictFiles":[]})", ""));
    const QuelboHelperGitClient::GitBranch remote{"refs/remotes/origin/dev", "origin/dev", true, false, std::nullopt};
    // clone looks for an existing file or folder at its destination, so the parent is a real,
    // empty folder.
    QTemporaryDir parent;
    struct Case {
        std::function<bool()> call;
        QJsonObject body; // without requestID
    };
    const QString p = project.path();
    // Some words differ from the method names: stage with false sends unstage, and
    // markConflictResolved sends stage. Checkout and merge send the full ref name, not origin/dev.
    // Commit message and clone address are trimmed, and the clone destination loses its "sub/.."
    // although no folder sub exists.
    const Case cases[] = {
        {[&] { return client->git().initialize(project).has_value(); }, {{"projectPath", p}, {"operation", "initialize"}}},
        {[&] { return client->git().commit(project, "  Fix it \n", false).has_value(); },
         {{"projectPath", p}, {"operation", "commit"}, {"message", "Fix it"}, {"amend", false}}},
        {[&] { return client->git().stage(project, {"a.txt", "b/c.txt"}, false).has_value(); },
         {{"projectPath", p}, {"operation", "unstage"}, {"paths", QJsonArray{"a.txt", "b/c.txt"}}}},
        {[&] { return client->git().markConflictResolved(project, "a.txt").has_value(); },
         {{"projectPath", p}, {"operation", "stage"}, {"paths", QJsonArray{"a.txt"}}}},
        {[&] { return client->git().pull(project, true).has_value(); },
         {{"projectPath", p}, {"operation", "pull"}, {"rebase", true}}},
        {[&] { return client->git().checkout(project, remote).has_value(); },
         {{"projectPath", p}, {"operation", "checkout"}, {"branch", "refs/remotes/origin/dev"}}},
        {[&] { return client->git().merge(project, remote).has_value(); },
         {{"projectPath", p}, {"operation", "merge"}, {"branch", "refs/remotes/origin/dev"}}},
        {[&] { return client->git().createBranch(project, "feature/new").has_value(); },
         {{"projectPath", p}, {"operation", "create-branch"}, {"branch", "feature/new"}}},
        {[&] { return client->git().history(project, 100).has_value(); },
         {{"projectPath", p}, {"operation", "history"}, {"limit", 100}}},
        {[&] { return client->git().commitDiff(project, "abc123").has_value(); },
         {{"projectPath", p}, {"operation", "commit-diff"}, {"hash", "abc123"}}},
        {[&] { return client->git().fileAtHead(project, "a.txt").has_value(); },
         {{"projectPath", p}, {"operation", "file-at-head"}, {"paths", QJsonArray{"a.txt"}}}},
        {[&] {
             return client->git().clone(QUrl::fromLocalFile(parent.path()), " https://example.com/r.git \n",
                                     QUrl::fromLocalFile(parent.path() + "/sub/../clone"))
                 .has_value();
         },
         {{"projectPath", parent.path()}, {"operation", "clone"}, {"remoteURL", "https://example.com/r.git"},
          {"destinationPath", parent.path() + "/clone"}}},
    };
    // The identifier has to be in capitals and without braces.
    static const QRegularExpression uuid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    for (const Case &c : cases) {
        fake.clearRequests();
        EXPECT_TRUE(c.call()) << qPrintable(c.body.value("operation").toString());
        const auto commands = sent("/v1/git/command");
        ASSERT_EQ(commands.size(), 1);
        QJsonObject body = json(commands[0].body);
        // take checks the requestID and removes it in one step. What is left can then be compared
        // exactly, so an unexpected extra field in the request fails the test.
        EXPECT_TRUE(uuid.match(body.take("requestID").toString()).hasMatch());
        EXPECT_EQ(body, c.body);
    }
}

TEST_F(GitRequestsTest, ResultsAreDecoded)
{
    // The length is given because the text holds zero bytes, at which the constructor would
    // otherwise stop: 7 bytes for the new name's record, 4 for the old name and 5 for the second
    // change make 16.
    answerGit(gitReply(true, 0, QString::fromUtf8(QByteArray("R  new\0old\0 M x\0", 16)), ""));
    auto status = client->git().status(project);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, (QList<QuelboHelperGitClient::GitChange>{{"R ", "new", QString("old")}, {" M", "x", std::nullopt}}));

    helperVersion("0.5.0");
    // Conflicts come back as a successful result with a list of files, not as an error. The
    // unknown key "extra" is ignored.
    answerGit(gitReply(true, 0, R"({"output":"CONFLICT","conflictFiles":["a.txt","b.txt"],"extra":1})", ""));
    auto merge = client->git().merge(project, {"refs/heads/dev", "dev", false, false, std::nullopt});
    ASSERT_TRUE(merge.has_value());
    EXPECT_EQ(*merge, (QuelboHelperGitClient::GitMergePayload{"CONFLICT", {"a.txt", "b.txt"}}));

    // The stdout of a merge must be JSON with both output and conflictFiles. Git's plain text and
    // a reply without the list are both invalid.
    for (const char *bad : {"Already up to date.", R"({"output":"x"})"}) {
        answerGit(gitReply(true, 0, bad, ""));
        EXPECT_EQ(client->git().merge(project, {"refs/heads/dev", "dev", false, false, std::nullopt}),
                  std::unexpected(Error::invalidResponse()))
            << bad;
    }

    // The length of 8 keeps the zero byte between PNG and data, and that byte makes the content
    // count as binary.
    answerGit(gitReply(true, 0, QString::fromUtf8(QByteArray("PNG\0data", 8)), ""));
    EXPECT_EQ(client->git().fileAtHead(project, "logo.png"),
              std::unexpected(Error{Code::gitFailed, "Binary files cannot be compared in the editor."}));
    answerGit(gitReply(true, 0, "print('héllo')\n", ""));
    // Text comes back unchanged, with its final line feed and its non-ASCII letter.
    EXPECT_EQ(client->git().fileAtHead(project, "a.py"), QString("print('héllo')\n"));
}

TEST_F(GitRequestsTest, VersionGateComesFirst)
{
    answerGit(gitReply(true, 0, "done", ""));
    // Too old for rebaseAbort and markConflictResolved but new enough for mergeAbort, so this one
    // version shows both sides of the gate.
    helperVersion("0.5.0");
    EXPECT_EQ(client->git().rebaseAbort(project), std::unexpected(Error::updateRequired()));
    // The gate fails before the path is looked at.
    EXPECT_EQ(client->git().markConflictResolved(project, "../outside"), std::unexpected(Error::updateRequired()));
    // Has to stand before mergeAbort, which sends the first command of this test.
    EXPECT_TRUE(sent("/v1/git/command").isEmpty());
    EXPECT_EQ(client->git().mergeAbort(project), QString("done"));

    helperVersion("0.4.9");
    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and the list could not be deduced.
    for (auto call : {+[](Client &c, const QUrl &u) { return c.git().fetch(u).has_value(); },
                      +[](Client &c, const QUrl &u) { return c.git().branches(u).has_value(); }})
        EXPECT_FALSE(call(*client, project));
    // The one command is that of mergeAbort above; the two refused calls add none.
    EXPECT_EQ(sent("/v1/git/command").size(), 1);
    // Operations without a gate do not ask for the status at all.
    fake.clearRequests();
    EXPECT_TRUE(client->git().push(project).has_value());
    EXPECT_TRUE(sent("/v1/status").isEmpty());
}

TEST_F(GitRequestsTest, PathChecks)
{
    helperVersion("0.5.1");
    answerGit(gitReply(true, 0, "", ""));
    // Staging and unstaging are one client method with a flag, so the four values lead to three
    // methods.
    enum class Op { stage, unstage, discard, resolve };
    struct Case {
        Op op;
        QList<QString> paths;
        bool accepted;
    };
    const QString inside = project.path() + "/src/a.py";
    // Staging accepts an absolute path or a ".." as long as the result stays inside the project,
    // while discarding refuses both forms even then. In "a/..b/c" the part "..b" is an ordinary
    // name, so it passes. One bad entry refuses the whole list, as with "ok.txt" and an empty
    // path.
    const Case cases[] = {
        {Op::stage, {"src/a.py"}, true},
        {Op::stage, {inside}, true},                  // absolute, inside the project
        {Op::stage, {"src/../a.py"}, true},           // ".." that stays inside
        {Op::stage, {"/etc/passwd"}, false},          // leaves the repository
        {Op::stage, {"../sibling/a.py"}, false},
        {Op::stage, {"-A"}, false},                   // would read as an option
        {Op::stage, {"a\tb"}, false},
        {Op::unstage, {"a\tb"}, false},
        {Op::unstage, {"ok.txt", ""}, false},
        {Op::discard, {inside}, false},
        {Op::discard, {"src/../a.py"}, false},
        {Op::discard, {"a/..b/c"}, true},
        {Op::discard, {"a//b"}, true},
        {Op::discard, {"a.txt", ""}, false},
        {Op::discard, {"a\tb"}, false},
        {Op::discard, {"--", "a"}, false},
        {Op::resolve, {"a/../../b"}, false},
        {Op::resolve, {"/abs"}, false},
        {Op::resolve, {"a\u200Eb"}, false},           // a format character
        {Op::resolve, {""}, false},                   // one empty path is no empty list of paths
        {Op::resolve, {"dir/file.txt"}, true},
    };
    for (const Case &c : cases) {
        fake.clearRequests();
        Client::Result<void> result;
        switch (c.op) {
        case Op::stage: result = client->git().stage(project, c.paths, true); break;
        case Op::unstage: result = client->git().stage(project, c.paths, false); break;
        case Op::discard: result = client->git().discard(project, c.paths); break;
        // This method takes a single path, so each resolve row has exactly one.
        case Op::resolve: result = client->git().markConflictResolved(project, c.paths.first()); break;
        }
        const QString label = QString::number(int(c.op)) + " " + c.paths.join('|');
        EXPECT_EQ(result.has_value(), c.accepted) << qPrintable(label);
        // Counts Git commands only, because resolving also sends a request for the version.
        EXPECT_EQ(sent("/v1/git/command").size(), c.accepted ? 1 : 0) << qPrintable(label);
        if (!c.accepted) {
            EXPECT_EQ(result.error(), (Error{Code::gitFailed, "Git received an invalid project path."}));
        }
    }
}

TEST_F(GitRequestsTest, PathsOfAProjectReachedThroughALink)
{
    answerGit(gitReply(true, 0, "", ""));
    QTemporaryDir root;
    QDir(root.path()).mkpath("real/src");
    // Opening the file for writing is enough to create it, empty; the temporary QFile closes it at
    // the end of the statement.
    QFile(root.filePath("real/src/a.py")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(root.filePath("real"), root.filePath("link")));
    QDir(root.path()).mkpath("other");
    // The project is opened under the name of the link, while its files really lie in "real".
    const QUrl linked = QUrl::fromLocalFile(root.filePath("link"));
    struct Case {
        QString path;
        bool accepted;
    };
    // A path may use either name of the project. The deleted file cannot be resolved on disk, so
    // its folder has to be enough to place it inside. The last path means other/b.py whether ".."
    // is taken from link or from real, since both lie in the same root.
    const Case cases[] = {
        {root.filePath("link/src/deleted.py"), true}, // gone from disk, still inside
        {root.filePath("real/src/a.py"), true},       // the resolved form
        {root.filePath("other/b.py"), false},
        {root.filePath("link/../other/b.py"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(client->git().stage(linked, {c.path}, true).has_value(), c.accepted) << qPrintable(c.path);
}

TEST_F(GitRequestsTest, TypedArgumentChecks)
{
    answerGit(gitReply(true, 0, "", ""));
    // Lets gated calls such as merge through the version check, so that the argument check is what
    // refuses them.
    helperVersion("0.5.1");
    QTemporaryDir parentDir;
    const QString parentPath = parentDir.path();
    QDir(parentPath).mkdir("taken");
    struct Case {
        std::function<Client::Result<QString>()> call;
        QString error;
    };
    // Builds a call that runs later, inside the loop. Address and destination are copied, because
    // references to these parameters would dangle by then. The value of a successful clone is
    // dropped so that the result type matches the other cases.
    auto clone = [&](const QString &address, const QString &destination) {
        return [=, this]() -> Client::Result<QString> {
            auto r = client->git().clone(QUrl::fromLocalFile(parentPath), address, QUrl::fromLocalFile(destination));
            if (!r)
                return std::unexpected(r.error());
            return QString();
        };
    };
    // A blank message is refused even when amending. For branches the part after refs/heads/ or
    // refs/remotes/ counts as well, as does the branch name behind the remote, so "--detach" is
    // caught in each position. The destination "x/../taken" is reduced to "taken", which exists,
    // before the check.
    const Case cases[] = {
        {[&] { return client->git().commit(project, " \n\t ", true); }, "Enter a commit message first."},
        {[&] { return client->git().createBranch(project, "-f"); }, "Enter a valid branch name."},
        {[&] { return client->git().checkout(project, {"--orphan", "x", false, false, std::nullopt}); }, "Enter a valid branch name."},
        // Full names whose short name reads as an option, as a cloned repository can hold them.
        {[&] { return client->git().checkout(project, {"refs/heads/--orphan=wipe", "--orphan=wipe", false, false, std::nullopt}); },
         "Enter a valid branch name."},
        {[&] { return client->git().checkout(project, {"refs/remotes/origin/--detach", "origin/--detach", true, false, std::nullopt}); },
         "Enter a valid branch name."},
        {[&] { return client->git().checkout(project, {"refs/remotes/-o/main", "-o/main", true, false, std::nullopt}); },
         "Enter a valid branch name."},
        {[&]() -> Client::Result<QString> {
             auto r = client->git().merge(project, {"refs/heads/--detach", "--detach", false, false, std::nullopt});
             if (!r)
                 return std::unexpected(r.error());
             return QString();
         },
         "Enter a valid branch name."},
        {[&] { return client->git().commitDiff(project, "--output=/tmp/x"); }, "Git received an invalid commit."},
        {clone("   ", parentPath + "/c"), "Enter a valid repository URL."},
        {clone("https://example.com/\u0007r", parentPath + "/c"), "Enter a valid repository URL."},
        {clone("--upload-pack=touch /tmp/x", parentPath + "/c"), "Enter a valid repository URL."},
        {clone("https://example.com/r.git", parentPath + "/x/../taken"), "A file or folder named taken already exists."},
    };
    for (const Case &c : cases) {
        fake.clearRequests();
        EXPECT_EQ(c.call(), std::unexpected(Error{Code::gitFailed, c.error})) << qPrintable(c.error);
        EXPECT_TRUE(sent("/v1/git/command").isEmpty()) << qPrintable(c.error);
    }
}

TEST_F(GitRequestsTest, EmptyPathListsNeedNoHelper)
{
    // With the fake gone, a success can only come from a call that contacts nobody. The status
    // call at the end shows that one which needs the Helper does fail.
    fake.kill();
    EXPECT_TRUE(client->git().stage(project, {}, true).has_value());
    EXPECT_TRUE(client->git().discard(project, {}).has_value());
    EXPECT_EQ(client->git().status(project), std::unexpected(Error::unavailable()));
}

TEST_F(GitRequestsTest, CancelledTaskSendsNothing)
{
    answerGit(gitReply(true, 0, "", ""));
    auto cancellation = QuelboHelperCancellation::create();
    // Cancelled before push starts, so there is no running command and not even a stop request may
    // go out.
    cancellation->cancel();
    EXPECT_EQ(client->git().push(project, cancellation), std::unexpected(Error{Code::cancelled, {}}));
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(GitRequestsTest, CancellingAPendingCommandStopsIt)
{
    fake.route("POST", "/v1/git/command",
               FakeHelper::Response{200, gitReply(false, 130, "", "fatal: stopped\n"), /*delayMs=*/1500});
    fake.route("POST", "/v1/python/stop", FakeHelper::Response{200, R"({"ok":true})"});
    auto cancellation = QuelboHelperCancellation::create();
    // push blocks this thread, so another one has to cancel. It first waits until the command has
    // arrived; cancelling earlier would send nothing and leave nothing to stop.
    std::thread canceller([&] {
        ASSERT_TRUE(fake.waitForRequests(1));
        cancellation->cancel();
    });
    auto result = client->git().push(project, cancellation);
    // Joined before the first check that can leave the test, because destroying a thread that was
    // not joined ends the program.
    canceller.join();
    // The wait ends with what the Helper then answers.
    EXPECT_EQ(result, std::unexpected(Error{Code::gitFailed, "fatal: stopped"}));
    // Waits until both the command and its stop are recorded before the lists are read.
    ASSERT_TRUE(fake.waitForRequests(2));
    const auto command = sent("/v1/git/command");
    const auto stops = sent("/v1/python/stop");
    ASSERT_EQ(command.size(), 1);
    ASSERT_EQ(stops.size(), 1);
    // push makes up the requestID itself, so the two requests are compared with each other and not
    // with a known text.
    EXPECT_EQ(json(stops[0].body).value("requestID"), json(command[0].body).value("requestID"));
}

} // namespace
