/*
 * Checks the language server client from two sides. The first tests use a shell script in place of
 * node that records what it is sent and plays back a prepared reply, so requests, error texts and
 * fallbacks can be compared exactly. The rest talk to the real node and Pyright, whose servers
 * live in one pool shared by the process and stay warm between requests. Those tests count and
 * compare server process ids, so the fixture closes its project after each test. Positions in
 * feature requests count from zero, while the lines and columns in diagnostics count from one.
 */
#include "RuntimeTestSupport.h"

#include "apps/quelbo/runtime/QuelboLanguageServerClient.h"
#include "apps/quelbo/runtime/QuelboToolchain.h"
#include "libs/helper_protocol/QuelboLanguageDocumentLimit.h"
#include "libs/language_server/QuelboLanguageServerPool.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

namespace Client = QuelboLanguageServerClient;

namespace {

// Creates the missing folders and replaces the file's content. A failed open is reported as a test
// failure but leaves only this function, not its caller.
void writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    file.close();
    // The execute right is added to the rights the file already has, so that it stays readable: a
    // shell script must be read to be run.
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// A file that is missing or cannot be opened reads as empty, so a comparison with expected bytes
// fails with a plain difference instead of ending the test.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A toolchain folder whose "node" is a shell script: it records its arguments,
// folder and request, and answers with the reply files of the fixture.
class FakeToolchain {
public:
    FakeToolchain()
    {
        root = dir.path() + QStringLiteral("/IDE-Toolchain");
        // The lock file is a copy of the one in the source tree, because a toolchain without it
        // counts as unavailable.
        writeFile(root + QStringLiteral("/Toolchain.lock.json"),
                  readFile(QStringLiteral(QUELBO_SOURCE_DIR "/apps/quelbo/resources/IDE-Toolchain/Toolchain.lock.json")));
        // The script keeps its records beside itself: arguments one to a line, the working folder,
        // and standard input read to its end. Missing reply files give empty output and exit
        // status 0, so the fixture can be used before reply() is called.
        writeFile(root + QStringLiteral("/bin/x86_64/node"),
                  "#!/bin/sh\n"
                  "here=$(dirname \"$0\")\n"
                  "printf '%s\\n' \"$@\" > \"$here/args\"\n"
                  "pwd > \"$here/cwd\"\n"
                  "cat > \"$here/request\"\n"
                  "cat \"$here/reply.out\" 2>/dev/null\n"
                  "cat \"$here/reply.err\" >&2 2>/dev/null\n"
                  "exit $(cat \"$here/reply.code\" 2>/dev/null || echo 0)\n",
                  true);
        // Empty files are enough here, as the shell script does not open them; they have to exist
        // for the toolchain to count as complete. An empty lsp-request.js also offers no serving
        // mode, so a request gets a node run of its own.
        writeFile(root + QStringLiteral("/pyright/index.js"), "");
        writeFile(root + QStringLiteral("/pyright/langserver.index.js"), "");
        writeFile(root + QStringLiteral("/lsp-request.js"), "");
        project = dir.path() + QStringLiteral("/project");
        QDir().mkpath(project);
    }

    // Writes the three reply files together, so that no error text or exit status of an earlier
    // reply is left to mix with the new one.
    void reply(const QByteArray &out, const QByteArray &err = {}, int code = 0)
    {
        writeFile(bin(QStringLiteral("reply.out")), out);
        writeFile(bin(QStringLiteral("reply.err")), err);
        writeFile(bin(QStringLiteral("reply.code")), QByteArray::number(code));
    }
    QString bin(const QString &name) const { return root + QStringLiteral("/bin/x86_64/") + name; }
    // An empty object means that nothing was recorded or that the input was no JSON object.
    QJsonObject sentRequest() const { return QJsonDocument::fromJson(readFile(bin(QStringLiteral("request")))).object(); }

    // Owns the folder on disk: root and project lie inside it and vanish with the fixture.
    QTemporaryDir dir;
    QString root;
    QString project;
};

// Blocks the thread without running its event loop, so a request must be able to finish without
// events delivered to the test's thread.
template <typename T>
T wait(QFuture<T> future)
{
    future.waitForFinished();
    return future.result();
}

} // namespace

// Fixes the order in which an error text is chosen. The stderr member of the reply wins if it is
// there, even when empty: "ignored" on the real stderr is not used. Without the member, the
// process's stderr is taken, and if no text is left, a general message. A valid reply counts as
// success even with exit status 1.
TEST(LanguageServerClient, DiagnosticsRepliesAndTheirErrors)
{
    struct Case {
        const char *name;
        QByteArray out;
        QByteArray err;
        int code;
        std::optional<QString> error;  // expected description, or success
    };
    const QByteArray diagnostic =
        R"({"ok":true,"diagnostics":[{"id":"a","filePath":"/p/a.py","line":1,"column":7,"severity":"error","message":"m","rule":"r"}],"stderr":""})";
    const QList<Case> cases{
        {"nothing on stdout, message on stderr", "", "server crashed", 0, QStringLiteral("server crashed")},
        {"nothing at all", "", "", 0, QStringLiteral("Bundled Pyright returned an invalid response.")},
        {"not ok, empty stderr", R"({"ok":false,"diagnostics":[],"stderr":""})", "ignored", 0,
         QStringLiteral("Bundled Pyright returned an invalid response.")},
        {"not ok with a reason", R"({"ok":false,"diagnostics":[],"stderr":"no server"})", "", 0, QStringLiteral("no server")},
        {"stderr member missing", R"({"ok":true,"diagnostics":[]})", "script said", 0, QStringLiteral("script said")},
        {"ok and empty", R"({"ok":true,"diagnostics":[],"stderr":""})", "", 0, std::nullopt},
        {"failure status with a valid reply", diagnostic, "warn", 1, std::nullopt},
    };
    for (const Case &c : cases) {
        // A new toolchain for each case, so no recorded file or running state carries over to the
        // next.
        FakeToolchain fake;
        QuelboToolchainFolder toolchain(fake.root);
        fake.reply(c.out, c.err, c.code);
        auto result = wait(Client::diagnostics(toolchain, QString(), fake.project, fake.project + QStringLiteral("/a.py"),
                                               QStringLiteral("x = 1\n")));
        if (c.error) {
            ASSERT_FALSE(result) << c.name;
            EXPECT_EQ(result.error().code, QuelboLanguageServerErrorCode::invalidResponse) << c.name;
            EXPECT_EQ(result.error().errorDescription(), *c.error) << c.name;
        } else {
            ASSERT_TRUE(result) << c.name << ": " << result.error().errorDescription().toStdString();
            // One case's output carries a diagnostic; the other successful one has an empty list.
            EXPECT_EQ(result->size(), c.out == diagnostic ? 1 : 0) << c.name;
        }
    }
}

// Checks what leaves the client: the command line, the folder it runs in and the JSON on standard
// input. Then it checks which folders are offered as extra import paths.
TEST(LanguageServerClient, SendsOneRequestToNodeInTheProjectFolder)
{
    FakeToolchain fake;
    QuelboToolchainFolder toolchain(fake.root);
    fake.reply(R"({"ok":true,"feature":"rename"})");
    // Created before the request because extraPaths lists folders that exist; the resources folder
    // is left uncreated until later for the opposite reason.
    QDir().mkpath(fake.root + QStringLiteral("/python"));
    const QString resources = fake.dir.path() + QStringLiteral("/resources");

    // The accented letter shows that the text survives the way through JSON and the pipe as UTF-8.
    // No new name is given, which the check on the sent members below relies on.
    auto reply = wait(Client::featureRequest(toolchain, resources, fake.project, fake.project + QStringLiteral("/a.py"),
                                             QStringLiteral("é = 1\n"), 3, 4, QStringLiteral("rename"), std::nullopt));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->stdoutBytes, R"({"ok":true,"feature":"rename"})");
    // The script wrote one argument to a line, so this also shows that there are two and no more:
    // the document's text is not on the command line.
    EXPECT_EQ(QString::fromUtf8(readFile(fake.bin(QStringLiteral("args")))),
              QStringLiteral("--jitless\n") + fake.root + QStringLiteral("/lsp-request.js\n"));
    EXPECT_EQ(QString::fromUtf8(readFile(fake.bin(QStringLiteral("cwd")))).trimmed(), fake.project);

    const QJsonObject sent = fake.sentRequest();
    EXPECT_FALSE(sent.contains(QStringLiteral("newName"))) << "a rename without a name sends no member at all";
    EXPECT_EQ(sent.value(QStringLiteral("content")).toString(), QStringLiteral("é = 1\n"));
    EXPECT_EQ(sent.value(QStringLiteral("line")).toInt(), 3);
    EXPECT_EQ(sent.value(QStringLiteral("column")).toInt(), 4);
    EXPECT_EQ(sent.value(QStringLiteral("serverPath")).toString(), fake.root + QStringLiteral("/pyright/langserver.index.js"));
    // No "site-packages" resource: only the toolchain's Python folder.
    EXPECT_EQ(sent.value(QStringLiteral("extraPaths")).toArray(), QJsonArray{fake.root + QStringLiteral("/python")});

    // With both folders present, the resources' site-packages comes before the toolchain's Python
    // folder, and that order decides which copy of a module is found first.
    QDir().mkpath(resources + QStringLiteral("/site-packages"));
    EXPECT_EQ(Client::extraPaths(resources, toolchain),
              (QStringList{resources + QStringLiteral("/site-packages"), fake.root + QStringLiteral("/python")}));
    // With both folders gone the list must be empty, without entries that point nowhere.
    QDir(fake.root + QStringLiteral("/python")).removeRecursively();
    QDir(resources).removeRecursively();
    EXPECT_TRUE(Client::extraPaths(resources, toolchain).isEmpty());

    auto named = wait(Client::featureRequest(toolchain, resources, fake.project, fake.project + QStringLiteral("/a.py"),
                                             QStringLiteral("x"), 0, 0, QStringLiteral("rename"), QStringLiteral("y")));
    ASSERT_TRUE(named);
    // The second run has overwritten the recorded request, so this reads the one that carried a
    // name.
    EXPECT_EQ(fake.sentRequest().value(QStringLiteral("newName")).toString(), QStringLiteral("y"));
}

// Takes one needed file away at a time and expects the same answer for each: not available, with
// one fixed message.
TEST(LanguageServerClient, MissingPiecesAreUnavailableBeforeAnyProcessStarts)
{
    struct Case {
        const char *removed;
    };
    for (const char *removed : {"lsp-request.js", "pyright/langserver.index.js", "bin/x86_64/node", "Toolchain.lock.json"}) {
        FakeToolchain fake;
        // Removed before the toolchain object is made, so the object meets the folder as it would
        // be on a damaged installation.
        QFile::remove(fake.root + QLatin1Char('/') + QString::fromUtf8(removed));
        QuelboToolchainFolder toolchain(fake.root);
        EXPECT_FALSE(Client::isAvailable(toolchain)) << removed;
        auto reply = wait(Client::featureRequest(toolchain, QString(), fake.project, fake.project + QStringLiteral("/a.py"),
                                                 QString(), 0, 0, QStringLiteral("hover"), std::nullopt));
        ASSERT_FALSE(reply) << removed;
        EXPECT_EQ(reply.error().errorDescription(), QStringLiteral("The bundled Pyright language server is unavailable."));
        EXPECT_FALSE(QFileInfo::exists(fake.bin(QStringLiteral("request")))) << removed << ": a process was started";
    }
    // The counterpart: with nothing removed the same fixture is available, so the refusals above
    // come from the missing file and not from the fixture.
    FakeToolchain complete;
    EXPECT_TRUE(Client::isAvailable(QuelboToolchainFolder(complete.root)));
}

// A toolchain that offers the serving mode but whose server dies at once must still answer. The
// client falls back to a plain run, and the caller sees no error.
TEST(LanguageServerClient, AServerThatCannotStartLeavesTheRequestToARunOfItsOwn)
{
    FakeToolchain fake;
    // A script that offers the serving mode, run by a node that dies in it.
    writeFile(fake.root + QStringLiteral("/lsp-request.js"), "// quelbo-language-server-protocol: 1\n");
    const QString node = fake.bin(QStringLiteral("node"));
    // Puts a branch in front of the recording script: when called with --serve it logs a line and
    // exits with 1. The old script's own first line is cut off, as the new one supplies it. The
    // old text is read while the argument is built, before writeFile empties the file.
    writeFile(node, "#!/bin/sh\ncase \"$*\" in *--serve*) echo served >> \"$(dirname \"$0\")/serves\"; exit 1;; esac\n"
                    + readFile(node).mid(QByteArrayLiteral("#!/bin/sh\n").size()), true);
    QuelboToolchainFolder toolchain(fake.root);
    fake.reply(R"({"ok":true,"feature":"hover","hover":"int"})");

    auto reply = wait(Client::featureRequest(toolchain, QString(), fake.project, fake.project + QStringLiteral("/a.py"),
                                             QStringLiteral("x = 1\n"), 0, 0, QStringLiteral("hover"), std::nullopt));
    ASSERT_TRUE(reply) << reply.error().errorDescription().toStdString();
    EXPECT_EQ(reply->stdoutBytes, R"({"ok":true,"feature":"hover","hover":"int"})");
    // Started and restarted once, then the request ran on its own.
    EXPECT_EQ(readFile(fake.bin(QStringLiteral("serves"))), "served\nserved\n");
    // The serving branch exits before the script records anything, so these arguments come from
    // the plain run, and they contain no --serve.
    EXPECT_EQ(QString::fromUtf8(readFile(fake.bin(QStringLiteral("args")))),
              QStringLiteral("--jitless\n") + fake.root + QStringLiteral("/lsp-request.js\n"));
    EXPECT_EQ(fake.sentRequest().value(QStringLiteral("feature")).toString(), QStringLiteral("hover"));
}

// --- With the real toolchain (node and Pyright) -----------------------------

class BundledPyrightTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder already named in the environment is kept; the build's own is used when there is
        // none.
        if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
            qputenv("QUELBO_RESOURCES", QByteArray(QUELBO_BINARY_DIR) + "/share/quelbo");
        // A missing toolchain fails the test instead of skipping it, so an incomplete set-up
        // cannot pass unnoticed. The failure in SetUp keeps the test body from running.
        if (!Client::isAvailable())
            GTEST_FAIL() << "the set-up installs this, yet: the toolchain has no node or Pyright";
        project = dir.path();
    }
    // Ends the project's server before its folder is deleted, and leaves the shared pool without
    // it so that the next test can count servers from zero.
    void TearDown() override { Client::closeProject(project); }
    // Writes the file inside the project and returns its full path, the form in which the requests
    // name a document.
    QString file(const QString &name, const QByteArray &text)
    {
        const QString path = project + QLatin1Char('/') + name;
        writeFile(path, text);
        return path;
    }
    QTemporaryDir dir;
    QString project;
};

TEST_F(BundledPyrightTest, UndefinedNameIsOneErrorAtLineOne)
{
    // The file on disk is empty: the error can come only from the text passed with the request.
    const QString path = file(QStringLiteral("main.py"), "");
    auto result = wait(Client::diagnostics(project, path, QStringLiteral("print(undefined_name)\n")));
    ASSERT_TRUE(result) << result.error().errorDescription().toStdString();
    ASSERT_EQ(result->size(), 1);
    const QuelboProjectDiagnostic &d = result->first();
    EXPECT_EQ(d.severity, QStringLiteral("error"));
    EXPECT_EQ(d.line, 1);
    // "print(" takes six characters, so the name starts at column 7 when counting from one.
    EXPECT_EQ(d.column, 7);
    EXPECT_EQ(d.rule, QStringLiteral("reportUndefinedVariable"));
    EXPECT_EQ(d.relativePath, QStringLiteral("main.py"));
}

TEST_F(BundledPyrightTest, CompletionOfAModuleMember)
{
    const QString path = file(QStringLiteral("main.py"), "");
    auto reply = wait(Client::featureRequest(project, path, QStringLiteral("import os\nos.pa"), 1, 5,
                                             QStringLiteral("completion"), std::nullopt));
    ASSERT_TRUE(reply) << reply.error().errorDescription().toStdString();
    auto object = Client::decodeFeatureReply(*reply);
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->value(QStringLiteral("ok")).toBool()) << reply->stdoutBytes.toStdString();
    QStringList labels;
    for (const QJsonValue &item : object->value(QStringLiteral("completions")).toArray())
        labels.append(item[QStringLiteral("label")].toString());
    // The server may offer other names too, so the test asks for the one that must be there.
    EXPECT_TRUE(labels.contains(QStringLiteral("path"))) << labels.join(',').toStdString();
}

// Definition and rename are asked from the same place in an unsaved buffer. The definition must
// lead to the other file, and the rename must change both files on disk.
TEST_F(BundledPyrightTest, RenameWritesBothFilesAndDefinitionFindsTheOtherFile)
{
    const QString lib = file(QStringLiteral("lib.py"), "def helper():\n    return 1\n");
    // The editor's unsaved text differs from the disk: the rename applies to it.
    const QString main = file(QStringLiteral("main.py"), "from lib import helper\n");
    const QString buffer = QStringLiteral("from lib import helper\n\nprint(helper())\n");

    auto definition = wait(Client::featureRequest(project, main, buffer, 2, 7, QStringLiteral("definition"), std::nullopt));
    ASSERT_TRUE(definition);
    auto definitionObject = Client::decodeFeatureReply(*definition);
    ASSERT_TRUE(definitionObject);
    const QJsonArray definitions = definitionObject->value(QStringLiteral("definitions")).toArray();
    ASSERT_FALSE(definitions.isEmpty()) << definition->stdoutBytes.toStdString();
    EXPECT_EQ(definitions.first()[QStringLiteral("filePath")].toString(), lib);
    // The request counts lines from zero but the answer counts from one, so the first line of
    // lib.py is 1.
    EXPECT_EQ(definitions.first()[QStringLiteral("line")].toInt(), 1);

    auto rename = wait(Client::featureRequest(project, main, buffer, 2, 7, QStringLiteral("rename"), QStringLiteral("assist")));
    ASSERT_TRUE(rename);
    auto object = Client::decodeFeatureReply(*rename);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->value(QStringLiteral("changedFiles")).toArray().size(), 2) << rename->stdoutBytes.toStdString();
    EXPECT_EQ(readFile(lib), "def assist():\n    return 1\n");
    // main.py had one line on disk. After the rename it holds the whole buffer with the new name,
    // so the unsaved print line has been written as well.
    EXPECT_EQ(readFile(main), "from lib import assist\n\nprint(assist())\n");
}

namespace {

// A failed request and a clean document both give an empty list, so a test that expects no
// messages has to check the result for success first.
QStringList diagnosticMessages(const Client::Result<QList<QuelboProjectDiagnostic>> &result)
{
    QStringList messages;
    if (result) {
        for (const QuelboProjectDiagnostic &d : *result)
            messages.append(d.message);
    }
    return messages;
}

// On failure this returns the error text or the raw reply in place of the hover text, so a failed
// search for the expected type prints what came instead.
QString hoverText(const Client::Result<Client::Reply> &reply)
{
    if (!reply)
        return reply.error().errorDescription();
    auto object = Client::decodeFeatureReply(*reply);
    return object ? object->value(QStringLiteral("hover")).toString() : QString::fromUtf8(reply->stdoutBytes);
}

// Tries up to 1200 times with 50 ms between, about 60 seconds plus the time the condition takes,
// then once more. The condition runs many times, so it must bear repetition. The thread sleeps and
// handles no events.
bool eventually(const std::function<bool()> &condition)
{
    for (int i = 0; i < 1200; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

} // namespace

// Changes the open text, a file on disk and the set of files between requests, and expects each
// answer to reflect the latest state. The process ids taken after the first request are compared
// at the end, so a server restarted in between would not pass.
TEST_F(BundledPyrightTest, EditsBetweenRequestsAreSeenByTheWarmServer)
{
    const QString lib = file(QStringLiteral("lib.py"), "def helper():\n    return 1\n");
    const QString main = file(QStringLiteral("main.py"), "");
    auto first = wait(Client::diagnostics(project, main, QStringLiteral("print(undefined_name)\n")));
    ASSERT_EQ(diagnosticMessages(first).size(), 1) << diagnosticMessages(first).join('\n').toStdString();
    const QList<qint64> servers = QuelboLanguageServerPool::shared().serverProcessIds();
    ASSERT_EQ(servers.size(), 1);

    // The editor's text changed: the name is now defined.
    auto second = wait(Client::diagnostics(project, main, QStringLiteral("undefined_name = 1\nprint(undefined_name)\n")));
    ASSERT_TRUE(second) << second.error().errorDescription().toStdString();
    EXPECT_TRUE(second->isEmpty()) << diagnosticMessages(second).join('\n').toStdString();

    // Another file changed on disk between two requests.
    const QString buffer = QStringLiteral("from lib import helper\nhelper()\n");
    EXPECT_TRUE(hoverText(wait(Client::featureRequest(project, main, buffer, 1, 1, QStringLiteral("hover"), std::nullopt)))
                    .contains(QStringLiteral("Literal[1]")));
    // Written directly to disk, without telling the client. The inferred return type in the hover
    // changes from 1 to 'text' only if the running server notices the new content.
    writeFile(lib, "def helper():\n    return 'text'\n");
    EXPECT_TRUE(hoverText(wait(Client::featureRequest(project, main, buffer, 1, 1, QStringLiteral("hover"), std::nullopt)))
                    .contains(QStringLiteral("Literal['text']")));
    // A request about another file works on that file's text.
    auto other = wait(Client::diagnostics(project, lib, QStringLiteral("def helper():\n    return missing\n")));
    EXPECT_EQ(diagnosticMessages(other).size(), 1) << diagnosticMessages(other).join('\n').toStdString();

    // A file created since the last request is searched like the others.
    const QString user = file(QStringLiteral("user.py"), "from lib import helper\nhelper()\n");
    // Position 0, 5 lies in the name after "def ". The text passed returns 1 again, while the file
    // on disk returns 'text'.
    auto references = wait(Client::featureRequest(project, lib, QStringLiteral("def helper():\n    return 1\n"), 0, 5,
                                                  QStringLiteral("references"), std::nullopt));
    ASSERT_TRUE(references) << references.error().errorDescription().toStdString();
    QStringList files;
    for (const QJsonValue &reference : Client::decodeFeatureReply(*references)->value(QStringLiteral("references")).toArray())
        files.append(reference[QStringLiteral("filePath")].toString());
    // Two hits in the new file: the import and the call.
    EXPECT_EQ(files.count(user), 2) << references->stdoutBytes.toStdString();

    EXPECT_EQ(QuelboLanguageServerPool::shared().serverProcessIds(), servers) << "one server answered them all";
}

// Correct code of untyped libraries is not marked wrong while the project
// leaves the checker unconfigured; what is certainly wrong still is. A
// project that configures the checker gets its own strictness. The library
// here is a small untyped one built as numpy, pandas and matplotlib are where
// the checker guesses wrong: a function that returns one axis or a list of
// them, another that returns a frame or None.
TEST_F(BundledPyrightTest, CorrectDataLibraryCodeIsUnmarkedUnlessTheProjectAsksForMore)
{
    // The functions have no type annotations, so the checker infers unions: subplots gives an Axes
    // or a list of them, group a Frame or None. A strict check would then mark ax.plot and
    // .head(), although both calls work with the arguments used below.
    file(QStringLiteral("plotlib.py"), "class Axes:\n    def plot(self, values):\n        return values\n\n\n"
                                      "class Figure:\n    def savefig(self, name):\n        return name\n\n\n"
                                      "def subplots(count=1):\n    if count == 1:\n        return Figure(), Axes()\n"
                                      "    return Figure(), [Axes() for _ in range(count)]\n\n\n"
                                      "class Frame:\n    def head(self):\n        return self\n\n\n"
                                      "def group(frame, key):\n    if not key:\n        return None\n    return Frame()\n");
    const QString plotting = QStringLiteral("import plotlib\n"
                                            "fig, ax = plotlib.subplots()\n"
                                            "ax.plot([1, 2, 3])\n"
                                            "fig.savefig('out.png')\n");
    const QString frames = QStringLiteral("import plotlib\n"
                                          "print(plotlib.group(plotlib.Frame(), 'k').head())\n");
    const QString path = file(QStringLiteral("analysis.py"), "");
    for (const QString &text : {plotting, frames}) {
        auto result = wait(Client::diagnostics(project, path, text));
        ASSERT_TRUE(result) << result.error().errorDescription().toStdString();
        EXPECT_TRUE(result->isEmpty()) << diagnosticMessages(result).join('\n').toStdString();
    }
    // The other side of the rule: a name, a module and a piece of syntax that are wrong whatever
    // the types. The syntax error is listed with an empty rule, so for that one the severity alone
    // is checked.
    const struct {
        const char *text;
        const char *rule;
    } wrong[] = {
        {"print(undefined_name)\n", "reportUndefinedVariable"},
        {"import no_such_module_anywhere\n", "reportMissingImports"},
        {"def f(:\n    pass\n", ""},
    };
    for (const auto &c : wrong) {
        SCOPED_TRACE(c.text);
        auto result = wait(Client::diagnostics(project, path, QString::fromUtf8(c.text)));
        ASSERT_TRUE(result) << result.error().errorDescription().toStdString();
        ASSERT_FALSE(result->isEmpty());
        EXPECT_EQ(result->first().severity, QStringLiteral("error"));
        if (*c.rule) {
            EXPECT_EQ(result->first().rule, QLatin1String(c.rule));
        }
    }
    // The project's own configuration decides once it has one.
    file(QStringLiteral("pyproject.toml"), "[tool.pyright]\ntypeCheckingMode = \"standard\"\n");
    auto strict = wait(Client::diagnostics(project, path, plotting));
    ASSERT_TRUE(strict) << strict.error().errorDescription().toStdString();
    // The same plotting text had no findings before the configuration was written, so what is
    // reported now comes from the setting.
    EXPECT_FALSE(strict->isEmpty()) << "the project asked for the standard checks";
}

// Follows the activity the pool announces for a project: analysis at the start, then again for a
// prepared file, then none for a later request about that file.
TEST_F(BundledPyrightTest, APreparedFileIsCheckedAheadWhileTheProjectSaysItAnalyses)
{
    const QString main = file(QStringLiteral("main.py"), "import helper\n\nhelper.greet()\n");
    file(QStringLiteral("helper.py"), "def greet():\n    return 1\n");
    QuelboLanguageServerPool &pool = QuelboLanguageServerPool::shared();
    // Atomic because the counter is raised in the pool's callback, which need not run on this
    // thread, and is read here.
    std::atomic<int> changes = 0;
    // The pool is shared, so changes of other folders are filtered out. The path is cleaned first
    // to match the form in which the pool names the folder.
    const int watch = pool.watchActivity([&, folder = QDir::cleanPath(project)](const QString &changed) {
        if (changed == folder)
            ++changes;
    });
    // The window prepares the server before a file is open, then names the
    // file the user opens: the running server checks that one ahead.
    Client::prepareProject(project);
    ASSERT_TRUE(eventually([&] { return pool.activity(project).analysingSince.has_value(); }))
        << "a starting server says it analyses";
    ASSERT_TRUE(eventually([&] { return pool.activity(project).running && !pool.activity(project).analysingSince; }))
        << "the start never ended";
    // The count after the start has settled is the base for the next step; the changes of the
    // start itself must not be taken for those of the prepared file.
    const int started = changes;
    Client::prepareProject(project, main);
    // A check announces its beginning and its end, hence at least two changes. Looking for the end
    // state alone would succeed at once, before the check had begun.
    ASSERT_TRUE(eventually([&] { return changes >= started + 2 && !pool.activity(project).analysingSince; }))
        << "the check of the prepared file was never said to begin and end";

    // The project was read for the prepared file: a question about it
    // waits for no analysis of its own.
    const int before = changes;
    auto reply = wait(Client::featureRequest(project, main, QString::fromUtf8(readFile(main)), 2, 8,
                                             QStringLiteral("definition"), std::nullopt));
    // The callback refers to local variables, so the watch ends before one of the following
    // assertions can leave the test.
    pool.stopWatchingActivity(watch);
    ASSERT_TRUE(reply) << reply.error().errorDescription().toStdString();
    const auto object = Client::decodeFeatureReply(*reply);
    ASSERT_TRUE(object);
    const QJsonArray definitions = object->value(QStringLiteral("definitions")).toArray();
    ASSERT_EQ(definitions.size(), 1) << reply->stdoutBytes.toStdString();
    EXPECT_EQ(definitions.first()[QStringLiteral("relativePath")].toString(), QStringLiteral("helper.py"));
    // Not one change since the preparation ended, so the definition was answered from work already
    // done.
    EXPECT_EQ(changes, before) << "the definition waited for an analysis the preparation should have done";
}

TEST_F(BundledPyrightTest, AServerKilledMidRequestIsStartedAgainAndAnswers)
{
    const QString main = file(QStringLiteral("main.py"), "");
    // The future is not waited for here: the request has to be under way when its server is
    // killed.
    auto pending = Client::diagnostics(project, main, QStringLiteral("print(undefined_name)\n"));
    QList<qint64> servers;
    // The condition also stores the list, so servers holds the ids from the successful try. The
    // server appears some time after the request was made.
    ASSERT_TRUE(eventually([&] { return !(servers = QuelboLanguageServerPool::shared().serverProcessIds()).isEmpty(); }));
    // The script and its Pyright server together, mid-request.
    ::kill(-pid_t(servers.first()), SIGKILL);

    auto result = wait(pending);
    ASSERT_TRUE(result) << result.error().errorDescription().toStdString();
    ASSERT_EQ(result->size(), 1);
    EXPECT_EQ(result->first().rule, QStringLiteral("reportUndefinedVariable"));
    const QList<qint64> now = QuelboLanguageServerPool::shared().serverProcessIds();
    ASSERT_EQ(now.size(), 1);
    // A different id shows that the answer came from a new server and that the first one did not
    // survive the signal.
    EXPECT_NE(now.first(), servers.first());
}

// Both projects have a lib.py with different content and ask the same question about the same
// buffer, so a server that mixed up its projects would give itself away in the hover text.
TEST_F(BundledPyrightTest, TwoProjectsGetTwoServersThatKeepTheirOwnFiles)
{
    QTemporaryDir otherDir;
    const QString other = otherDir.path();
    writeFile(project + QStringLiteral("/lib.py"), "def helper():\n    return 1\n");
    writeFile(other + QStringLiteral("/lib.py"), "def helper():\n    return 'text'\n");
    const QString buffer = QStringLiteral("from lib import helper\nhelper()\n");
    // main.py is on disk in neither project; its text comes with the request, and the import is
    // resolved in the project's own folder.
    const QString here = hoverText(wait(Client::featureRequest(project, project + QStringLiteral("/main.py"), buffer, 1, 1,
                                                               QStringLiteral("hover"), std::nullopt)));
    const QString there = hoverText(wait(Client::featureRequest(other, other + QStringLiteral("/main.py"), buffer, 1, 1,
                                                                QStringLiteral("hover"), std::nullopt)));
    EXPECT_TRUE(here.contains(QStringLiteral("Literal[1]"))) << here.toStdString();
    EXPECT_TRUE(there.contains(QStringLiteral("Literal['text']"))) << there.toStdString();
    EXPECT_EQ(QuelboLanguageServerPool::shared().serverProcessIds().size(), 2);

    // The fixture closes only its own project, so the second one is closed here. The count must
    // fall to one, leaving the first project's server running.
    Client::closeProject(other);
    EXPECT_EQ(QuelboLanguageServerPool::shared().serverProcessIds().size(), 1);
}

// The limit is the language features': a document right at it is answered,
// one byte over it is refused before any server starts.
TEST_F(BundledPyrightTest, ADocumentAtTheLimitIsAnsweredAndOneOverItIsRefusedAtOnce)
{
    const QString path = file(QStringLiteral("notes.py"), "");
    const QString head = QStringLiteral("import os\nos.pa");
    // A comment to fill the rest: megabytes the server reads in no time.
    const QString tail = QStringLiteral("\n#") + QString(QuelboLanguageDocumentLimit::largestDocumentBytes - head.size() - 3, u'x')
                         + QStringLiteral("\n");
    const QString atLimit = head + tail;
    // Confirms the sum above in the unit the limit uses; a text one byte off would test neither
    // side of the border.
    ASSERT_EQ(QuelboLanguageDocumentLimit::utf8Size(atLimit), QuelboLanguageDocumentLimit::largestDocumentBytes);

    // The position is right after "os.pa" in the second line, so a real completion is needed and
    // not just an accepted document.
    auto reply = wait(Client::featureRequest(project, path, atLimit, 1, 5, QStringLiteral("completion"), std::nullopt));
    ASSERT_TRUE(reply) << reply.error().errorDescription().toStdString();
    auto object = Client::decodeFeatureReply(*reply);
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->value(QStringLiteral("ok")).toBool()) << reply->stdoutBytes.left(300).toStdString();
    EXPECT_FALSE(object->value(QStringLiteral("completions")).toArray().isEmpty());
    // Ends the server that answered, so that the empty list of process ids below can show that the
    // refused document started none.
    Client::closeProject(project);

    auto over = wait(Client::diagnostics(project, path, atLimit + QLatin1Char('x')));
    ASSERT_FALSE(over);
    EXPECT_TRUE(over.error().errorDescription().contains(QStringLiteral("too large for language features")))
        << over.error().errorDescription().toStdString();
    EXPECT_TRUE(QuelboLanguageServerPool::shared().serverProcessIds().isEmpty()) << "no server started for it";
}

// Sends a series of texts for one file to a server that stays open between them. Each text is
// chosen so that its difference from the last one falls at an awkward place: inside a surrogate
// pair, between two of them, or at a line ending. A wrongly placed edit would leave a damaged text
// behind, and the next result would show it.
TEST_F(BundledPyrightTest, EditsAroundWideCharactersAndCarriageReturnsKeepPositions)
{
    // Each text follows the one before as an edit of the open document; the
    // undefined name must be found where it stands in each.
    const struct {
        const char *text;
        int line;
        int column;
    } steps[] = {
        {"s = \"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\"\nprint(s, aaa)\n", 2, 10},
        {"s = \"\xF0\x9F\x98\x80\xF0\x9F\x98\x81\"\nprint(s, aaa)\n", 2, 10},  // only a low surrogate differs
        {"s = \"\xF0\x9F\x98\x80x\xF0\x9F\x98\x81\"\nprint(s, bbb)\n", 2, 10},
        {"s = \"\xF0\x9F\x98\x81\"\r\nprint(s, ccc)\r\n", 2, 10},
        {"s = \"\xF0\x9F\x98\x81\"\r\nprint(s,\r ddd)\r\n", 3, 2},
        {"s = 'ok'\nprint(s, eee)\n", 2, 10},
    };
    const QString path = file(QStringLiteral("edit.py"), "");
    for (const auto &step : steps) {
        auto result = wait(Client::diagnostics(project, path, QString::fromUtf8(step.text)));
        ASSERT_TRUE(result) << result.error().errorDescription().toStdString();
        // Exactly one finding: remains of an earlier text or a broken string would add errors of
        // their own. The step's text is printed on failure, as the loop has no other label.
        ASSERT_EQ(result->size(), 1) << step.text << diagnosticMessages(result).join('\n').toStdString();
        EXPECT_EQ(result->first().line, step.line) << step.text;
        EXPECT_EQ(result->first().column, step.column) << step.text;
    }
}
