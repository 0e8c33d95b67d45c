/*
 * Checks which files the assistant may touch in a project, how a proposed edit is summed up, and
 * what is logged once an edit is approved. The path tests build real folders and links in a
 * temporary directory, because a link can only be resolved on disk. The diff tests work on strings
 * alone. The action log tests share one process-wide folder setting, which has to be cleared
 * around each of them.
 */
#include "AssistantTestSupport.h"

#include "apps/quelbo/assistant/core/QuelboAssistantActionLog.h"
#include "apps/quelbo/assistant/core/QuelboAssistantDiff.h"
#include "apps/quelbo/assistant/core/QuelboAssistantPathPolicy.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QUrl fileURL(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// Parent folders are made first, as opening a QFile does not create them. A failed assertion
// leaves only this function, not the calling test. The file is flushed and closed when the local
// QFile goes out of scope.
void touch(const QString &path, const QByteArray &content = "x\n")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The project sits one level below the temporary directory, so files a test puts outside the
// project are still removed with the directory. SetUp makes the project folder only.
class PathPolicyTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString root() const { return dir.path() + QStringLiteral("/proj"); }
    QUrl project() const { return fileURL(root()); }
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(root())); }
};

} // namespace

TEST_F(PathPolicyTest, Table)
{
    // None of these files exist on disk, so the verdict has to come from the path. Case is
    // ignored: .ENVRC, server.KEY and Build are refused. Near misses such as environment.py and
    // secret_santa.py show that containing a blocked word is not enough.
    const struct {
        const char *path; // relative to the project unless it starts with "../"
        bool allowed;
    } cases[] = {
        {"main.py", true},
        {"src/env.py", true},
        {"docs/keys.md", true},
        {"src/.env.local", false},
        {".env", false},
        {"config/.ENVRC", false},
        {".netrc", false},
        {".npmrc", false},
        {"pkg/.pypirc", false},
        {"deploy/server.KEY", false},
        {"deploy/id_rsa", false},
        {"deploy/ID_ED25519", false},
        {"deploy/id_rsa.pub", true}, // the public half is no secret
        {"certs/site.pem", false},
        {"certs/store.p12", false},
        {"certs/.pem", true}, // a leading dot alone is no extension
        {".env.production", false},
        {"config.env.local", false},
        {"deploy/prod.env", false},
        {"secrets.toml", false},
        {"config/.secrets.yaml", false},
        {"aws/credentials", false},
        {"gcloud/credentials.json", false},
        {"ops/.pgpass", false},
        {".git-credentials", false},
        {"src/environment.py", true},
        {"src/secret_santa.py", true},
        {"docs/env-setup.md", true},
        {"Build/x.py", false},
        {"lib/site-packages/a.py", false},
        {"a/.git/config", false},
        {"node_modules/x/index.js", false},
        {"src/__pycache__/a.pyc", false},
        {"dist", false},
        {"../proj2/x.py", false},      // sibling folder sharing the prefix
        {"../outside.py", false},
        {"src/../../proj/main.py", true},
        {"src/../../proj2/main.py", false},
        {"", false},                    // the project folder itself
    };
    for (const auto &c : cases) {
        // cleanPath folds the dots before the policy sees the path: src/../../proj2/main.py turns
        // into proj2/main.py beside the project, while src/../../proj/main.py ends up back inside
        // it.
        const QString path = QDir::cleanPath(root() + QLatin1Char('/') + QLatin1String(c.path));
        EXPECT_EQ(isAssistantPathAllowed(fileURL(path), project()), c.allowed) << c.path;
    }
    EXPECT_FALSE(isAssistantPathAllowed(QUrl(), project()));
    EXPECT_FALSE(isAssistantPathAllowed(fileURL(root() + QStringLiteral("/main.py")), QUrl()));
}

TEST_F(PathPolicyTest, LinksAreResolved)
{
    touch(dir.path() + QStringLiteral("/secret.txt"));
    touch(root() + QStringLiteral("/real.py"));
    // QFile::link takes the target first, then the link name. Both links lie in the project and
    // differ in where they lead: escape.txt points out of it, alias.py stays within.
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/secret.txt"), root() + QStringLiteral("/escape.txt")));
    ASSERT_TRUE(QFile::link(root() + QStringLiteral("/real.py"), root() + QStringLiteral("/alias.py")));
    EXPECT_FALSE(isAssistantPathAllowed(fileURL(root() + QStringLiteral("/escape.txt")), project()));
    EXPECT_TRUE(isAssistantPathAllowed(fileURL(root() + QStringLiteral("/alias.py")), project()));

    // A project reached through a link is compared by its resolved path.
    const QString viaLink = dir.path() + QStringLiteral("/link-to-proj");
    ASSERT_TRUE(QFile::link(root(), viaLink));
    EXPECT_TRUE(isAssistantPathAllowed(fileURL(root() + QStringLiteral("/real.py")), fileURL(viaLink)));
    // new.py does not exist, and in the next check neither does src, so the link has to be
    // resolved from the part of the path that is on disk.
    EXPECT_TRUE(isAssistantPathAllowed(fileURL(viaLink + QStringLiteral("/new.py")), project()));
    EXPECT_EQ(assistantRelativePath(fileURL(viaLink + QStringLiteral("/src/app.py")), project()), QStringLiteral("src/app.py"));

    // A project inside a blocked folder has every file refused.
    const QString built = dir.path() + QStringLiteral("/build/app");
    touch(built + QStringLiteral("/main.py"));
    // Relative to its project this is just main.py, which the table allows. The refusal comes from
    // the build folder above the project, so folder names count along the full path.
    EXPECT_FALSE(isAssistantPathAllowed(fileURL(built + QStringLiteral("/main.py")), fileURL(built)));
}

TEST_F(PathPolicyTest, RelativePaths)
{
    EXPECT_EQ(assistantRelativePath(fileURL(root() + QStringLiteral("/src/app.py")), project()), QStringLiteral("src/app.py"));
    EXPECT_EQ(assistantRelativePath(fileURL(root() + QStringLiteral("/./src//app.py")), project()), QStringLiteral("src/app.py"));
    // The project folder has no name relative to itself; the result is nullopt, not an empty
    // string.
    EXPECT_EQ(assistantRelativePath(fileURL(root()), project()), std::nullopt);
    // Appending 2 gives proj2/app.py, which begins with the project's path as text but lies
    // outside it. A bare prefix comparison would accept it.
    EXPECT_EQ(assistantRelativePath(fileURL(root() + QStringLiteral("2/app.py")), project()), std::nullopt);
}

TEST(AssistantDiff, NewFileCountsOnlyAddedLines)
{
    const QuelboAssistantEditProposal proposal{fileURL(QStringLiteral("/p")), fileURL(QStringLiteral("/p/src/new.py")), QString(),
                                               QStringLiteral("one\ntwo\n")};
    const auto summary = QuelboAssistantDiff::summary(proposal);
    EXPECT_EQ(summary.removedLines, 0);
    EXPECT_EQ(summary.addedLines, 2);
    // Split at line feeds, the old content is one empty piece and the new one is "one", "two" and
    // an empty piece. The shared empty piece becomes the closing line of two spaces and counts on
    // neither side.
    EXPECT_EQ(summary.text, QStringLiteral("--- a/src/new.py\n+++ b/src/new.py\n@@ review 0 removed, 2 added @@\n+ one\n+ two\n  "));
}

TEST(AssistantDiff, ChangeInTheMiddleShowsThreeLinesOfContext)
{
    QStringList lines;
    for (int i = 1; i <= 20; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    QStringList changed = lines;
    changed[9] = QStringLiteral("line ten");
    const QuelboAssistantEditProposal proposal{fileURL(QStringLiteral("/p")), fileURL(QStringLiteral("/elsewhere/app.py")),
                                               lines.join(QLatin1Char('\n')), changed.join(QLatin1Char('\n'))};
    const auto summary = QuelboAssistantDiff::summary(proposal);
    EXPECT_EQ(summary.removedLines, 1);
    EXPECT_EQ(summary.addedLines, 1);
    // A file outside its project is shown under its own name.
    EXPECT_EQ(summary.text, QStringLiteral("--- a/app.py\n+++ b/app.py\n@@ review 1 removed, 1 added @@\n"
                                           "  line 7\n  line 8\n  line 9\n- line 10\n+ line ten\n"
                                           "  line 11\n  line 12\n  line 13"));
    const QuelboAssistantEditProposal same{fileURL(QStringLiteral("/p")), fileURL(QStringLiteral("/p/a.py")),
                                           QStringLiteral("a\nb"), QStringLiteral("a\nb")};
    EXPECT_EQ(QuelboAssistantDiff::summary(same).removedLines, 0);
}

TEST(AssistantDiff, ReviewOfABatch)
{
    const QUrl project = fileURL(QStringLiteral("/p"));
    // 3 removed and 5 added, then 1 removed and 2 added.
    const QuelboAssistantEditProposal first{project, fileURL(QStringLiteral("/p/a.py")), QStringLiteral("keep\n1\n2\n3\nend"),
                                            QStringLiteral("keep\na\nb\nc\nd\ne\nend")};
    const QuelboAssistantEditProposal second{project, fileURL(QStringLiteral("/p/b.py")), QStringLiteral("x"), QStringLiteral("y\nz")};
    const auto review = QuelboAssistantDiff::review({first, second});
    ASSERT_TRUE(review);
    EXPECT_EQ(review->title, QStringLiteral("Review AI Project Edits"));
    // The totals add up over the files: 3 + 1 removed, 5 + 2 added. The lines keep and end match
    // on both sides and are not counted.
    EXPECT_EQ(review->informativeText, QStringLiteral("2 file(s), 4 removed and 7 added. No command will run."));
    EXPECT_EQ(review->text, QuelboAssistantDiff::summary(first).text + QStringLiteral("\n\n") + QuelboAssistantDiff::summary(second).text);
    // The title follows the number of proposals, and an empty batch gives no review at all.
    EXPECT_EQ(QuelboAssistantDiff::review({second})->title, QStringLiteral("Review AI Edit"));
    EXPECT_EQ(QuelboAssistantDiff::review({}), std::nullopt);
}

namespace {

// appSupportFolderURL is static, so a value set in one test would reach the next; it is cleared
// before and after. The capture is a member, so it exists before SetUp runs and covers the whole
// test.
class ActionLogTest : public TempHomeTest {
protected:
    void SetUp() override { QuelboAppFolders::appSupportFolderURL.reset(); }
    void TearDown() override { QuelboAppFolders::appSupportFolderURL.reset(); }
    QString logPath() const { return home.appSupport() + QStringLiteral("/ZeveroRode/AssistantActions.jsonl"); }
    // The action log's failure lines among the process's log lines.
    QStringList failureLines() const
    {
        QStringList failures;
        for (const QString &line : log.lines())
            if (line.startsWith(QStringLiteral("Assistant action log")))
                failures.append(line);
        return failures;
    }
    LogCapture log;
};

} // namespace

TEST_F(ActionLogTest, AppendsOneLinePerApprovedFile)
{
    const QUrl project = fileURL(home.path() + QStringLiteral("/demo"));
    QuelboAssistantActionLog::recordApprovedEdit(
        {project, fileURL(home.path() + QStringLiteral("/demo/src/app.py")), QString(), QStringLiteral("print()\n")});
    QFile file(logPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the first approval creates the folder and the file";
    QList<QByteArray> lines = file.readAll().split('\n');
    // One line with its final line feed splits into two pieces, the second empty. Without that
    // line feed the next record would continue on the same line.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].isEmpty());
    const QByteArray first = lines[0];
    // The pattern is anchored at both ends, so it fixes the key order and rules out extra keys.
    // The project appears by folder name only, and print() plus its line feed makes 8 characters.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\{"timestamp":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ","action":"approved-file-edit","project":"demo","file":"src/app.py","originalCharacters":0,"replacementCharacters":8\}$)"))
                    .match(QString::fromUtf8(first))
                    .hasMatch())
        << first.toStdString();

    // The second approval keeps the first line; a combining accent is one character.
    QuelboAssistantActionLog::recordApprovedEdit(
        {project, fileURL(home.path() + QStringLiteral("/demo/a.py")), QStringLiteral("e\u0301"), QStringLiteral("ab")});
    // Reopening moves back to the start; the earlier readAll left the position at the end.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], first);
    const QJsonObject second = QJsonDocument::fromJson(lines[1]).object();
    EXPECT_EQ(second.value(QStringLiteral("file")).toString(), QStringLiteral("a.py"));
    EXPECT_EQ(second.value(QStringLiteral("originalCharacters")).toInt(), 1);
    EXPECT_EQ(second.value(QStringLiteral("replacementCharacters")).toInt(), 2);
    EXPECT_TRUE(failureLines().isEmpty());
}

TEST_F(ActionLogTest, AnUnwritableFolderOnlyLogs)
{
    // A file where the folder should be: the folder cannot be made.
    const QString blocker = home.path() + QStringLiteral("/not-a-folder");
    touch(blocker);
    QuelboAppFolders::appSupportFolderURL = fileURL(blocker);
    const QuelboAssistantEditProposal proposal{fileURL(QStringLiteral("/p")), fileURL(QStringLiteral("/p/a.py")), QString(),
                                               QStringLiteral("x")};
    // Both calls must return normally although nothing can be written, and each adds its own
    // failure line, so a repeated failure is not silenced.
    QuelboAssistantActionLog::recordApprovedEdit(proposal);
    QuelboAssistantActionLog::recordApprovedEdit(proposal);
    const QStringList failures = failureLines();
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("Assistant action log could not be updated: ")));
}
