/*
 * Runs the agent service against a throwaway project folder and compares its results with exact
 * expected text. Replies from the model are parsed in two ways: a tool block becomes a request
 * that is executed to read or search files, and edit blocks become proposals or refusals. The link
 * between the two is the snapshot map: a read returns the text it saw, and the edit functions take
 * such a map to decide which existing files may be replaced. Each fixture test builds its own
 * files first, because the service looks at the disk when it is called.
 */
#include "AssistantTestSupport.h"

#include "apps/quelbo/assistant/core/QuelboAssistantAgentFileService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace Agent = QuelboAssistantAgentFileService;

namespace {

// The project is a subfolder of the temporary directory rather than the directory itself, so a
// test can put files beside it and check that paths leading out of the project are refused. A new
// fixture object, and so a new directory, exists for each test.
class AgentFileServiceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString root() const { return dir.path() + QStringLiteral("/proj"); }
    QUrl project() const { return QUrl::fromLocalFile(root()); }
    // The temporary directory starts out empty, so the project folder has to be made here. A fatal
    // failure in SetUp keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(root())); }

    // Takes raw bytes so that a test can store text that is not valid UTF-8. The relative path is
    // not cleaned, so one starting with ../ lands beside the project. A failed open returns from
    // this helper only; the calling test carries on with the failure recorded.
    void write(const QString &relative, const QByteArray &content)
    {
        const QString path = root() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A line feed is added after the text even if it already ends with one, so a file ending in a
    // line feed shows an empty line before the closing tag. Both arguments go in through one arg
    // call, which keeps a percent sequence inside the path from being replaced by the text.
    QString element(const QString &path, const QString &text)
    {
        return QStringLiteral("\n<project-file path=\"%1\">\n%2\n</project-file>\n").arg(path, text);
    }
    // One wording serves every cause, whether the file is blocked, too large, undecodable or a
    // folder, so the reply does not tell the model which it was.
    QString unavailable(const QString &path)
    {
        return QStringLiteral("\n<file-error path=\"%1\">Unavailable or blocked.</file-error>\n").arg(path);
    }
    // qWaitFor keeps the event loop turning while the work runs, for up to 30 seconds. A timeout
    // is recorded as a failure, yet result() then still blocks until the future has a value.
    Agent::ToolResult run(const QuelboAssistantAgentToolRequest &request)
    {
        auto future = Agent::execute(request, project());
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 30000));
        return future.result();
    }
};

} // namespace

TEST(AgentToolRequest, FoundOnlyInOneWellFormedBlock)
{
    // The word json after the fence name and the unknown key x must both be tolerated, as must the
    // prose around the block.
    const QString request = QStringLiteral("```quelbo-tool json\n{\"tool\":\"read_files\",\"paths\":[\"a.py\"],\"x\":1}\n```");
    const auto parsed = Agent::toolRequest(QStringLiteral("Let me look.\n") + request + QStringLiteral("\nafter"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, (QuelboAssistantAgentToolRequest{QStringLiteral("read_files"), QStringList{"a.py"}, std::nullopt}));

    // Two valid blocks give no request at all instead of the first one. The others fail by shape:
    // a fence never closed or all on one line, JSON that is not an object, a missing tool name, or
    // paths that are not a list of strings.
    const char *refused[] = {
        "no block here",
        "```quelbo-tool\n{\"tool\":\"search\",\"query\":\"a\"}\n```\n```quelbo-tool\n{\"tool\":\"search\",\"query\":\"b\"}\n```",
        "```quelbo-tool\n{\"tool\":\"search\",\"query\":\"a\"}",
        "```quelbo-tool {\"tool\":\"search\"}```",
        "```quelbo-tool\n[\"search\"]\n```",
        "```quelbo-tool\n{\"query\":\"a\"}\n```",
        "```quelbo-tool\n{\"tool\":\"read_files\",\"paths\":\"a.py\"}\n```",
        "```quelbo-tool\n{\"tool\":\"read_files\",\"paths\":[1]}\n```",
        "```quelbo-tool\nnot json\n```",
    };
    for (const char *reply : refused)
        EXPECT_EQ(Agent::toolRequest(QString::fromUtf8(reply)), std::nullopt) << reply;
}

TEST_F(AgentFileServiceTest, ReadFilesReturnsElementsAndSnapshots)
{
    write(QStringLiteral("src/app.py"), "print('hi')\n");
    write(QStringLiteral(".env"), "KEY=1\n");
    write(QStringLiteral("cert.pem"), "x");
    write(QStringLiteral("build/gen.py"), "x");
    // Over the 256000 byte limit, whereas the 70000 bytes of the next file pass that limit and
    // fail the one of 64000 characters.
    write(QStringLiteral("big.txt"), QByteArray(300000, 'a'));
    write(QStringLiteral("wide.txt"), QByteArray(70000, 'a'));
    // The last byte opens a multi-byte UTF-8 sequence that never continues, so the file cannot be
    // decoded and is refused as a whole rather than read with replacement characters.
    write(QStringLiteral("latin1.txt"), "caf\xe9");
    QFile::link(dir.path() + QStringLiteral("/outside.txt"), root() + QStringLiteral("/link.txt"));
    const QStringList paths{"src/app.py", "../outside.txt", "/etc/passwd", ".env", "cert.pem", "build/gen.py",
                            "big.txt"};
    const auto result = run({QStringLiteral("read_files"), paths, std::nullopt});
    QString expected = element(QStringLiteral("src/app.py"), QStringLiteral("print('hi')\n"));
    // Starts at 1 because only the first path is readable. Refusals come back in request order and
    // carry the path as it was asked for.
    for (qsizetype i = 1; i < paths.size(); ++i)
        expected += unavailable(paths[i]);
    EXPECT_EQ(result.content, expected);
    EXPECT_EQ(result.fileSnapshots, (QMap<QString, QString>{{"src/app.py", "print('hi')\n"}}));

    const auto more = run({QStringLiteral("read_files"), QStringList{"wide.txt", "latin1.txt", "link.txt", "src/./app.py", "src"}, std::nullopt});
    EXPECT_EQ(more.content, unavailable(QStringLiteral("wide.txt")) + unavailable(QStringLiteral("latin1.txt"))
                                + unavailable(QStringLiteral("link.txt"))
                                + element(QStringLiteral("src/app.py"), QStringLiteral("print('hi')\n"))
                                + unavailable(QStringLiteral("src")));
}

TEST_F(AgentFileServiceTest, SizeAndLengthLimitsMeetAtTheirEdges)
{
    // 64000 four-byte characters are exactly 256000 bytes: both limits hold.
    QByteArray emoji;
    // Each of these characters takes two UTF-16 units, so QString::size() would give 128000. The
    // file is accepted only if the length limit counts whole characters.
    for (int i = 0; i < 64000; ++i)
        emoji += "\xf0\x9f\x98\x80";
    write(QStringLiteral("edge.txt"), emoji);
    // One more byte breaks both limits at once: 256001 bytes and 64001 characters.
    write(QStringLiteral("over.txt"), emoji + "a");
    const auto result = run({QStringLiteral("read_files"), QStringList{"edge.txt", "over.txt"}, std::nullopt});
    EXPECT_TRUE(result.fileSnapshots.contains(QStringLiteral("edge.txt")));
    EXPECT_FALSE(result.fileSnapshots.contains(QStringLiteral("over.txt")));
    EXPECT_TRUE(result.content.endsWith(unavailable(QStringLiteral("over.txt"))));
}

TEST_F(AgentFileServiceTest, CombinedReadLimit)
{
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        write(QString::fromLatin1(name), QByteArray(50000, 'x'));
    const auto result = run({QStringLiteral("read_files"), QStringList{"a.txt", "b.txt", "c.txt", "d.txt"}, std::nullopt});
    const QString text(50000, QLatin1Char('x'));
    // Two files make 100000 characters and fit; the third would make 150000 and is reported
    // instead. Reading ends there, so d.txt gets neither text nor an error.
    EXPECT_EQ(result.content, element(QStringLiteral("a.txt"), text) + element(QStringLiteral("b.txt"), text)
                                  + QStringLiteral("\n<file-error path=\"c.txt\">Combined read limit reached.</file-error>\n"));
    EXPECT_EQ(result.fileSnapshots.keys(), (QStringList{"a.txt", "b.txt"}));
}

TEST_F(AgentFileServiceTest, ToolErrors)
{
    const QString pathsError = QStringLiteral("Tool error: request between one and eight paths.");
    const QString queryError = QStringLiteral("Tool error: provide a search query of at most 120 characters.");
    // The counts sit just past their limits: nine paths against eight, 121 characters against 120.
    // A query of spaces counts as empty because it is trimmed first. The last case is a valid
    // search in an empty project, which is an answer and not a tool error.
    const struct {
        QuelboAssistantAgentToolRequest request;
        QString content;
    } cases[] = {
        {{QStringLiteral("read_files"), std::nullopt, std::nullopt}, pathsError},
        {{QStringLiteral("read_files"), QStringList{}, std::nullopt}, pathsError},
        {{QStringLiteral("read_files"), QStringList(9, QStringLiteral("a.py")), std::nullopt}, pathsError},
        {{QStringLiteral("write_file"), std::nullopt, std::nullopt}, QStringLiteral("Tool error: unsupported tool.")},
        {{QStringLiteral("search"), std::nullopt, QStringLiteral("   ")}, queryError},
        {{QStringLiteral("search"), std::nullopt, std::nullopt}, queryError},
        {{QStringLiteral("search"), std::nullopt, QString(121, QLatin1Char('q'))}, queryError},
        {{QStringLiteral("search"), std::nullopt, QStringLiteral("nothing matches this")}, QStringLiteral("No matches.")},
    };
    for (const auto &c : cases) {
        const auto result = run(c.request);
        EXPECT_EQ(result.content, c.content) << c.request.tool.toStdString();
        EXPECT_TRUE(result.fileSnapshots.isEmpty());
    }
}

TEST_F(AgentFileServiceTest, SearchFindsLinesCaseInsensitively)
{
    QByteArray app;
    for (int i = 1; i <= 11; ++i)
        app += "pass\n";
    app += "    VALUE = compute_Total()" + QByteArray(400, '!') + "\n";
    write(QStringLiteral("src/app.py"), app);
    write(QStringLiteral(".venv/lib/x.py"), "total\n");
    write(QStringLiteral("secrets/.env.local"), "total\n");
    const auto result = run({QStringLiteral("search"), std::nullopt, QStringLiteral("  compute_total ")});
    // A matching line is cut to 300 characters, not counting the path and line number before it.
    // Its indentation is kept: four spaces and the code make 27 characters, leaving room for 273
    // of the 400 exclamation marks.
    EXPECT_EQ(result.content, QStringLiteral("src/app.py:12:     VALUE = compute_Total()") + QString(300 - 27, QLatin1Char('!')));

    QByteArray many;
    for (int i = 0; i < 100; ++i)
        many += "needle\n";
    write(QStringLiteral("many.txt"), many);
    EXPECT_EQ(run({QStringLiteral("search"), std::nullopt, QStringLiteral("NEEDLE")}).content.split(QLatin1Char('\n')).size(), 80);
}

// Files that hold credentials under their usual names: none is listed, read
// or searched, so their text never reaches a prompt.
TEST_F(AgentFileServiceTest, SecretFilesNeverReachTheAgent)
{
    // Seven names, so that a single read request below can hold them all without meeting the limit
    // of eight, which would refuse the request before any file was looked at.
    const QStringList secrets{"config.env.local", "deploy/.env.production", "secrets.toml", "certs/site.pem",
                              "certs/server.key", "ssh/id_rsa", "aws/credentials"};
    for (const QString &path : secrets)
        write(path, "TOKEN=hunter2\n");
    // An ordinary file with the same word gives the search one rightful hit, so the result proves
    // that the search ran and passed over the others.
    write(QStringLiteral("app.py"), "print('TOKEN')\n");
    EXPECT_EQ(Agent::projectFiles(project()), QStringList{QStringLiteral("app.py")});
    EXPECT_EQ(run({QStringLiteral("search"), std::nullopt, QStringLiteral("TOKEN")}).content,
              QStringLiteral("app.py:1: print('TOKEN')"));
    const auto read = run({QStringLiteral("read_files"), secrets, std::nullopt});
    EXPECT_FALSE(read.content.contains(QStringLiteral("hunter2")));
    EXPECT_TRUE(read.fileSnapshots.isEmpty());
}

TEST_F(AgentFileServiceTest, ProjectFilesSkipHiddenBlockedAndLinks)
{
    write(QStringLiteral(".venv/lib/a.py"), "x");
    write(QStringLiteral("node_modules/x/index.js"), "x");
    EXPECT_EQ(Agent::projectFiles(project()), QStringList{});
    EXPECT_EQ(run({QStringLiteral("search"), std::nullopt, QStringLiteral("x")}).content, QStringLiteral("No matches."));

    // These two names need a file system that tells case apart; elsewhere the second write would
    // replace the first. They also fix the sort order, in which capitals come before small
    // letters.
    write(QStringLiteral("b.py"), "x");
    write(QStringLiteral("B.py"), "x");
    write(QStringLiteral("src/a.py"), "x");
    write(QStringLiteral("src/.hidden.py"), "x");
    write(QStringLiteral("src/keys/server.key"), "x");
    write(QStringLiteral("build/out.py"), "x");
    write(QStringLiteral(".github/ci.yml"), "x");
    // Both links point inside the project and are still left out. Following the folder link would
    // list src/a.py a second time as src-link/a.py.
    QFile::link(root() + QStringLiteral("/b.py"), root() + QStringLiteral("/link.py"));
    QFile::link(root() + QStringLiteral("/src"), root() + QStringLiteral("/src-link"));
    EXPECT_EQ(Agent::projectFiles(project()), (QStringList{"B.py", "b.py", "src/a.py"}));
}

TEST_F(AgentFileServiceTest, ProjectFilesStopAtOneThousand)
{
    for (int i = 0; i < 1005; ++i)
        write(QStringLiteral("f%1.txt").arg(i), "x");
    EXPECT_EQ(Agent::projectFiles(project()).size(), 1000);
}

TEST_F(AgentFileServiceTest, EditProposals)
{
    write(QStringLiteral("src/app.py"), "old\n");
    write(QStringLiteral("src/util.py"), "util\n");
    write(QStringLiteral("README.md"), "readme\n");
    const QString appPath = root() + QStringLiteral("/src/app.py");
    // src/app.py is absent on purpose: the editor's text passed below stands in for a snapshot.
    // The editor URL is written with a detour through src/.. and must still be matched to the same
    // file.
    const QMap<QString, QString> snapshots{{"src/util.py", "util\n"}, {"README.md", "readme\n"}};
    const auto edit = [](const QString &path, const QString &body) {
        return QStringLiteral("```quelbo-edit:%1\n%2\n```\n").arg(path, body);
    };

    // The editor file, a read file, a new file; an unchanged file is skipped.
    const QString reply = QStringLiteral("Here you go.\n\n") + edit(QStringLiteral("src/app.py"), QStringLiteral("new"))
        + edit(QStringLiteral(" src/util.py "), QStringLiteral("util2\n")) + edit(QStringLiteral("src/new.py"), QStringLiteral("fresh"))
        + edit(QStringLiteral("README.md"), QStringLiteral("readme")) + QStringLiteral("Done.");
    const auto proposals = Agent::editProposals(reply, project(), QUrl::fromLocalFile(root() + QStringLiteral("/src/../src/app.py")),
                                                QStringLiteral("unsaved\n"), snapshots);
    ASSERT_EQ(proposals.size(), 3);
    // The editor's text, not the disk's, is what the editor file is compared with.
    EXPECT_EQ(proposals[0], (QuelboAssistantEditProposal{project(), QUrl::fromLocalFile(appPath), QStringLiteral("unsaved\n"),
                                                         QStringLiteral("new\n")}));
    // A path written with spaces finds the snapshot of its trimmed form.
    EXPECT_EQ(proposals[1], (QuelboAssistantEditProposal{project(), QUrl::fromLocalFile(root() + QStringLiteral("/src/util.py")),
                                                         QStringLiteral("util\n"), QStringLiteral("util2\n")}));
    EXPECT_EQ(proposals[2], (QuelboAssistantEditProposal{project(), QUrl::fromLocalFile(root() + QStringLiteral("/src/new.py")),
                                                         QString(), QStringLiteral("fresh")}));
}

TEST_F(AgentFileServiceTest, EditProposalsAreAllOrNothing)
{
    write(QStringLiteral("src/app.py"), "old\n");
    write(QStringLiteral("src/other.py"), "other\n");
    const auto edit = [](const QString &path, const QString &body = QStringLiteral("x")) {
        return QStringLiteral("```quelbo-edit:%1\n%2\n```\n").arg(path, body);
    };
    const QMap<QString, QString> snapshots{{"src/app.py", "old\n"}};
    const QString good = edit(QStringLiteral("src/app.py"));
    // Most refusal cases lead with a block that passes alone, so a count of 0 shows that one bad
    // block discards the good one as well. The last case shows that an unchanged file is skipped,
    // not refused: "old" becomes "old\n", equal to the snapshot, and n.py is still proposed. No
    // editor file is given, so only the snapshots vouch for existing files.
    const struct {
        const char *name;
        QString reply;
        int proposals;
    } cases[] = {
        {"one good block", good, 1},
        {"new file in an existing folder", edit(QStringLiteral("src/new.py")), 1},
        {"new file in a missing folder", edit(QStringLiteral("gone/new.py")), 0},
        {"five blocks", good + edit("a.py") + edit("b.py") + edit("c.py") + edit("d.py"), 0},
        {"an existing file never read", good + edit(QStringLiteral("src/other.py")), 0},
        {"a climbing path", good + edit(QStringLiteral("../x.py")), 0},
        {"an absolute path", good + edit(QStringLiteral("/tmp/x.py")), 0},
        {"a blocked file", good + edit(QStringLiteral("config/.env")), 0},
        {"the same file twice", good + edit(QStringLiteral("src/./app.py")), 0},
        {"an empty replacement", good + QStringLiteral("```quelbo-edit:b.py\n\n```\n"), 0},
        {"too long", good + edit(QStringLiteral("long.py"), QString(64001, QLatin1Char('y'))), 0},
        {"fence not at a line start", QStringLiteral("text ```quelbo-edit:a.py\nx\n```\n"), 0},
        {"text after the closing fence", QStringLiteral("```quelbo-edit:a.py\nx\n``` trailing\n"), 0},
        {"unchanged after the line feed rule", edit(QStringLiteral("src/app.py"), QStringLiteral("old")) + edit(QStringLiteral("n.py")), 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Agent::editProposals(c.reply, project(), std::nullopt, std::nullopt, snapshots).size(), c.proposals) << c.name;
}

// Each refused block is named with the reason the user and the model read.
TEST_F(AgentFileServiceTest, RefusedEditBlocksSayWhy)
{
    write(QStringLiteral("src/other.py"), "other\n");
    write(QStringLiteral("../outside.py"), "outside\n");
    // The link itself lies in the project and its target exists beside it, so the refusal has to
    // come from where the link leads.
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/outside.py"), root() + QStringLiteral("/link.py")));
    const auto edit = [](const QString &path, const QString &body = QStringLiteral("x")) {
        return QStringLiteral("```quelbo-edit:%1\n%2\n```\n").arg(path, body);
    };
    const QString blocked = QStringLiteral("Quelbo keeps secrets, .git, virtual environments, dependencies, caches and build "
                                           "output from AI edits");
    const QString outside = QStringLiteral("it is outside this project");
    // Paths are reported as the reply spelled them, hence ./a.py for the repeated file, and only
    // the later of the two blocks is named. Too many blocks is a fault of the reply as a whole and
    // gives a single refusal with an empty path.
    const struct {
        QString reply;
        QList<Agent::EditRefusal> refusals;
    } cases[] = {
        {edit(QStringLiteral("../x.py")), {{"../x.py", outside}}},
        {edit(QStringLiteral("/tmp/x.py")), {{"/tmp/x.py", outside}}},
        {edit(QStringLiteral("link.py")), {{"link.py", outside}}},
        {edit(QStringLiteral("secrets.toml")), {{"secrets.toml", blocked}}},
        {edit(QStringLiteral("gone/new.py")), {{"gone/new.py", QStringLiteral("its folder does not exist")}}},
        {edit(QStringLiteral("src/other.py")),
         {{"src/other.py", QStringLiteral("it was not read in this session; read it before replacing it")}}},
        {edit(QStringLiteral("a.py")) + edit(QStringLiteral("./a.py")),
         {{"./a.py", QStringLiteral("another edit of this reply names the same file")}}},
        {edit(QStringLiteral("big.py"), QString(64001, QLatin1Char('y'))),
         {{"big.py", QStringLiteral("the replacement is longer than 64000 characters")}}},
        {edit("a.py") + edit("b.py") + edit("c.py") + edit("d.py") + edit("e.py"),
         {{QString(), QStringLiteral("more than four files were proposed at once")}}},
    };
    for (const auto &c : cases) {
        // With an empty snapshot map and no editor file, src/other.py counts as unread although it
        // is on disk.
        const Agent::EditBlocks blocks = Agent::editBlocks(c.reply, project(), std::nullopt, std::nullopt, {});
        EXPECT_EQ(blocks.refusals, c.refusals) << c.reply.left(40).toStdString();
        EXPECT_TRUE(blocks.proposals.isEmpty());
    }
    EXPECT_EQ(Agent::refusalSentence({QStringLiteral("../x.py"), outside}),
              QStringLiteral("The edit of \u201c../x.py\u201d was refused: it is outside this project."));
    // The empty path selects the other sentence, which speaks of the whole reply instead of one
    // file.
    EXPECT_EQ(Agent::refusalSentence({QString(), QStringLiteral("more than four files were proposed at once")}),
              QStringLiteral("No edit was proposed: more than four files were proposed at once."));
}

TEST(AgentReplyText, StrippingAgentBlocks)
{
    // Everything from the first agent block on is dropped, including prose after its closing
    // fence, and the rest is trimmed. The next case shows that the cut also happens when the fence
    // begins in the middle of a line.
    EXPECT_EQ(Agent::strippingAgentBlocks(QStringLiteral("Sentence.\n\n```quelbo-edit:a.py\nx\n```\nClosing remark.")),
              QStringLiteral("Sentence."));
    EXPECT_EQ(Agent::strippingAgentBlocks(QStringLiteral("Look ```quelbo-tool\n{}\n```\n and ```quelbo-edit:a\n")),
              QStringLiteral("Look"));
    EXPECT_EQ(Agent::strippingAgentBlocks(QStringLiteral("  plain reply \n")), QStringLiteral("plain reply"));
}
