/*
 * Runs coverage requests against a fake Helper and checks what is sent, what is refused beforehand
 * and how replies become results. A run takes two requests in order: the project environment,
 * which shows the installed tools and a default interpreter, then the coverage call itself. The
 * fixture routes a good environment for every test, and tests replace that route when they need
 * another. Most replies are canned, but one test carries a report made by real tools. Several
 * tests also check that no run is left active once the call has returned.
 */
#include "HelperClientFixture.h"

#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Only the package list varies. The interpreter and virtual environment paths are fixed, since
// tests compare results with them when the coverage reply does not name its own.
QByteArray environmentReply(const QStringList &installed)
{
    return encode({{"ok", true},
                   {"projectPath", "/w/p"},
                   {"virtualEnvironment", "/w/p/.venv"},
                   {"pythonExecutable", "/w/p/.venv/bin/python"},
                   {"venvExists", true},
                   {"installedPackages", QJsonArray::fromStringList(installed)}});
}

// ok follows from the exit code, so runReply("x", "", 1) gives ok false, the way a run with
// failing tests is answered.
QByteArray runReply(const QString &out, const QString &err, int exitCode = 0)
{
    return encode({{"ok", exitCode == 0}, {"exitCode", exitCode}, {"stdout", out}, {"stderr", err}});
}

class CoverageRequestsTest : public HelperClientTest {
protected:
    void SetUp() override
    {
        HelperClientTest::SetUp();
        // The capital in "Coverage" is deliberate: each test that keeps this route also relies on
        // package names being matched without regard to case.
        fake.route("POST", "/v1/project/environment", FakeHelper::Response{200, environmentReply({"Coverage", "pytest"})});
    }

    // Turns plain paths into the file URLs the client takes. An absent current file stays absent,
    // which is not the same as an empty path.
    Client::Result<QuelboHelperRunClient::CoverageRunResult> run(std::optional<QString> currentFile, bool usePytest,
                                                  const QString &project = "/w/p")
    {
        std::optional<QUrl> file;
        if (currentFile)
            file = QUrl::fromLocalFile(*currentFile);
        return client->runs().runCoverage(QUrl::fromLocalFile(project), file, usePytest, std::nullopt);
    }

    // Picks the coverage calls out of the record, since the environment request is recorded there
    // too and plain indexes would depend on it.
    QList<FakeHelper::Request> coverageRequests() const
    {
        QList<FakeHelper::Request> found;
        for (const auto &request : fake.requests()) {
            if (request.path == "/v1/project/coverage")
                found.append(request);
        }
        return found;
    }
};

// A report made by the real coverage.py over real pytest, carried the way
// the Helper answers it.
TEST_F(CoverageRequestsTest, RealReportArrivesWhole)
{
    const QString python = "/usr/bin/python3.11";
    QProcess probe;
    probe.start(python, {"-c", "import coverage, pytest"});
    // waitForFinished also returns false when the interpreter cannot be started, so a missing
    // python and a missing module both end here. The test then fails instead of being skipped.
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
        GTEST_FAIL() << "the set-up installs this, yet: coverage.py and pytest are not installed for " << python.toStdString();

    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    // The file is closed when the lambda returns, so its text is on disk before python is started.
    // ASSERT_TRUE needs a function returning void, which is why nothing is returned here.
    auto write = [&](const QString &name, const QByteArray &text) {
        QFile file(project.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("calc.py", "def add(a, b):\n    return a + b\n\n\ndef unused(x):\n    return x * 2\n");
    write("test_calc.py", "from calc import add\n\n\ndef test_add():\n    assert add(2, 3) == 5\n");
    // The project is the working directory, so the test can import calc and the report names the
    // file as plain "calc.py". EXPECT_TRUE is used because the lambda returns a value, which
    // ASSERT_TRUE does not allow.
    auto runTool = [&](const QStringList &arguments) {
        QProcess process;
        process.setWorkingDirectory(project.path());
        process.start(python, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        return std::pair{QString::fromUtf8(process.readAllStandardOutput()), process.exitCode()};
    };
    const auto [pytestOutput, pytestExit] = runTool({"-m", "coverage", "run", "-m", "pytest", "-q", "-p", "no:cacheprovider"});
    ASSERT_EQ(pytestExit, 0) << pytestOutput.toStdString();
    // This reads the data that the run before it left in the project directory, so the two calls
    // cannot change places.
    const auto [jsonOutput, jsonExit] = runTool({"-m", "coverage", "json", "-o", "report.json"});
    ASSERT_EQ(jsonExit, 0) << jsonOutput.toStdString();
    QFile reportFile(project.filePath("report.json"));
    ASSERT_TRUE(reportFile.open(QIODevice::ReadOnly));
    const QByteArray report = reportFile.readAll();

    QJsonObject reply = json(runReply(pytestOutput, ""));
    reply.insert("coverageJSON", QString::fromUtf8(report));
    // Differs from the environment's ".../bin/python" so that the check below can tell which of
    // the two the client took: the one in the coverage reply wins.
    reply.insert("pythonExecutable", "/w/p/.venv/bin/python3.11");
    fake.route("POST", "/v1/project/coverage", FakeHelper::Response{200, encode(reply)});

    auto result = run(std::nullopt, true);
    ASSERT_TRUE(result.has_value()) << qPrintable(result.error().errorDescription());
    EXPECT_EQ(result->exitCode, 0);
    EXPECT_EQ(result->output, pytestOutput);
    EXPECT_EQ(result->pythonExecutable, "/w/p/.venv/bin/python3.11");
    EXPECT_EQ(result->virtualEnvironment, QString("/w/p/.venv")); // from the environment
    EXPECT_FALSE(result->wasStopped);
    ASSERT_TRUE(result->coverageJSON.has_value());
    const QJsonObject calc = json(result->coverageJSON->toUtf8()).value("files").toObject().value("calc.py").toObject();
    // Reading the report back through the result shows that the nested JSON text survived being
    // carried as a string inside the reply.
    EXPECT_EQ(calc.value("missing_lines").toArray(), (QJsonArray{6}));
    EXPECT_TRUE(calc.value("executed_lines").toArray().contains(2));

    const auto sent = coverageRequests();
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject body = json(sent[0].body);
    EXPECT_EQ(body.value("projectPath"), "/w/p");
    EXPECT_EQ(body.value("usePytest"), true);
    EXPECT_FALSE(body.value("requestID").toString().isEmpty());
    EXPECT_FALSE(body.contains("currentFilePath"));
    EXPECT_FALSE(client->activeRunID().has_value());
}

TEST_F(CoverageRequestsTest, ToolChecksComeBeforeTheRun)
{
    const QString noCoverage =
        "coverage.py is not installed in the project environment. Install the test tools, then run coverage again.";
    const QString noPytest =
        "pytest is not installed in the project environment. Install the test tools, then run coverage again.";
    const QString noTarget = "Open a Python file or install pytest before running coverage.";
    struct Case {
        std::optional<QStringList> installed; // nothing: the key is absent
        bool usePytest;
        std::optional<QString> currentFile;
        std::optional<QString> error; // nothing: the run goes ahead
    };
    // The checks have an order: coverage.py first, then pytest if it is to be used, then a target.
    // An absent package list counts as an empty one. In the fourth case pytest is installed but
    // not asked for, and with no file there is nothing to run. The last case goes ahead because
    // "COVERAGE" matches whatever its case.
    const Case cases[] = {
        {std::nullopt, true, std::nullopt, noCoverage},
        {QStringList{}, true, std::nullopt, noCoverage},
        {QStringList{"coverage"}, true, QString("/w/p/a.py"), noPytest},
        {QStringList{"coverage", "pytest"}, false, std::nullopt, noTarget},
        {QStringList{"COVERAGE"}, false, QString("/w/p/a.py"), std::nullopt},
    };
    fake.route("POST", "/v1/project/coverage", FakeHelper::Response{200, runReply("ok", "")});
    for (const Case &c : cases) {
        QJsonObject environment = json(environmentReply({}));
        if (c.installed)
            environment.insert("installedPackages", QJsonArray::fromStringList(*c.installed));
        else
            environment.remove("installedPackages");
        fake.route("POST", "/v1/project/environment", FakeHelper::Response{200, encode(environment)});
        fake.clearRequests();
        auto result = run(c.currentFile, c.usePytest);
        if (c.error) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), (Error{Code::installFailed, *c.error}));
            // A refused run must stop after the environment request, before anything is executed.
            EXPECT_TRUE(coverageRequests().isEmpty());
        } else {
            ASSERT_TRUE(result.has_value()) << qPrintable(result.error().errorDescription());
            EXPECT_EQ(coverageRequests().size(), 1);
        }
        EXPECT_FALSE(client->activeRunID().has_value());
    }
}

TEST_F(CoverageRequestsTest, CurrentFileIsSentRelativeToTheProject)
{
    struct Case {
        QString file;
        std::optional<QString> relative; // nothing: invalidResponse
    };
    // The path is cleaned before it is compared, so "/w/p/pkg/../main.py" is sent as "main.py".
    // The project directory itself is not a file inside it, and "/w/p2/main.py" shows that a
    // shared text prefix is not enough: the match has to end at a directory boundary.
    const Case cases[] = {
        {"/w/p/main.py", QString("main.py")},
        {"/w/p/pkg/sub/mod.py", QString("pkg/sub/mod.py")},
        {"/w/p/pkg/../main.py", QString("main.py")},
        {"/w/p", std::nullopt},
        {"/w/p2/main.py", std::nullopt},
        {"/elsewhere/main.py", std::nullopt},
    };
    fake.route("POST", "/v1/project/coverage", FakeHelper::Response{200, runReply("", "")});
    for (const Case &c : cases) {
        fake.clearRequests();
        auto result = run(c.file, false);
        if (c.relative) {
            ASSERT_TRUE(result.has_value()) << c.file.toStdString();
            // value(0) gives a default request when the list is empty, so a missing call shows up
            // as a failed comparison and not as an index out of range.
            EXPECT_EQ(json(coverageRequests().value(0).body).value("currentFilePath"), *c.relative);
        } else {
            ASSERT_FALSE(result.has_value()) << c.file.toStdString();
            EXPECT_EQ(result.error(), Error::invalidResponse());
            EXPECT_TRUE(coverageRequests().isEmpty());
        }
    }
}

TEST_F(CoverageRequestsTest, OutputJoinsTheNonBlankStreams)
{
    struct Case {
        QString out;
        QString err;
        QString output;
    };
    // A stream of white space alone is dropped, but one that is kept is not trimmed. Two kept
    // streams are joined by one newline: "1 failed\n" and "warning\n" become "1
    // failed\n\nwarning\n", where the first newline belongs to the output itself.
    const Case cases[] = {
        {"3 passed\n", "", "3 passed\n"},
        {" \n", "\n\t", ""},
        {"1 failed\n", "warning\n", "1 failed\n\nwarning\n"},
        {"", "only errors", "only errors"},
    };
    for (const Case &c : cases) {
        fake.route("POST", "/v1/project/coverage", FakeHelper::Response{200, runReply(c.out, c.err, 1)});
        auto result = run(std::nullopt, true);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->output, c.output);
        EXPECT_EQ(result->exitCode, 1); // failing tests are a result
        // The reply names no interpreter, so the one from the environment is used.
        EXPECT_EQ(result->pythonExecutable, "/w/p/.venv/bin/python");
    }
}

TEST_F(CoverageRequestsTest, ReplyFailures)
{
    struct Case {
        FakeHelper::Response response;
        Code error;
    };
    // A reply without stdout and stderr cannot be decoded. 4294967296 is 2 to the power of 32, one
    // more than 32 bits can hold, so it is refused as invalid instead of wrapping round to 0,
    // which would look like a success.
    const Case cases[] = {
        {{404, ""}, Code::updateRequired},
        {{401, ""}, Code::unauthorized},
        {{500, ""}, Code::invalidResponse},
        {{200, R"({"ok":true,"exitCode":0})"}, Code::decodingFailed},
        {{200, R"({"ok":true,"exitCode":4294967296,"stdout":"","stderr":""})"}, Code::invalidResponse},
    };
    for (const Case &c : cases) {
        fake.route("POST", "/v1/project/coverage", c.response);
        auto result = run(std::nullopt, true);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().code, c.error) << c.response.body.constData();
        // The active run has to be cleared on each failing path too, or the client would go on
        // reporting a run that has ended.
        EXPECT_FALSE(client->activeRunID().has_value());
    }
    // Here the first of the two requests fails, and its error is passed on as it is.
    fake.route("POST", "/v1/project/environment", FakeHelper::Response{401, ""});
    auto refused = run(std::nullopt, true);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), Error::unauthorized());
}

TEST_F(CoverageRequestsTest, StoppedWhilePending)
{
    fake.route("POST", "/v1/project/coverage", FakeHelper::Response{200, runReply("", "Terminated", -15), 2000});
    fake.route("POST", "/v1/process/stop", FakeHelper::Response{200, R"({"ok":true,"stopped":true,"message":"killed"})"});
    // The call goes through async so that this thread is free to stop the run while its reply is
    // still awaited.
    auto pending = client->async([this] { return run(std::nullopt, true); });
    // Stopping any sooner could come before the coverage request has been sent, when its ID cannot
    // yet be read from the record.
    ASSERT_TRUE(fake.waitForRequests(2)); // environment, then coverage
    const QString requestID = json(coverageRequests().value(0).body).value("requestID").toString();
    EXPECT_EQ(client->activeRunID(), requestID);
    EXPECT_TRUE(client->runs().stopActiveRun());
    auto result = pending.result();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->wasStopped);
    EXPECT_EQ(result->exitCode, -15);
    // The ID is marked as stopped only until the result has been built. By then wasStopped carries
    // the fact, and the set must not keep old IDs.
    EXPECT_FALSE(client->stoppedRunIDs().contains(requestID));
    EXPECT_FALSE(client->activeRunID().has_value());
}

} // namespace
