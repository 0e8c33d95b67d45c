#include "HelperClientFixture.h"
#include "support/AwaitFuture.h"
#include "support/TestHttpServer.h"

#include "apps/quelbo/helper_client/QuelboHelperPackageClient.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <mutex>

namespace {

// A stand-in interpreter: it logs its arguments and prints what the test
// left for the pip command it was asked to run.
const char *interpreterScript = R"SH(#!/bin/bash
here="$(dirname "$0")"
for a in "$@"; do printf '%s\x1f' "$a"; done >> "$here/args.log"
printf '\n' >> "$here/args.log"
case "$3" in
  list) if [ "$4" = "--outdated" ]; then key=outdated; else key=list; fi ;;
  *) key="$3" ;;
esac
[ -f "$here/$key.out" ] && cat "$here/$key.out"
[ -f "$here/$key.err" ] && cat "$here/$key.err" >&2
exit "$(cat "$here/$key.status" 2>/dev/null || echo 0)"
)SH";

// Plays the Helper's pip operation: the stand-in interpreter runs with
// the argument list the client sent, and its output goes back a few bytes
// per read, standard error before standard output.
class PipRequestsTest : public HelperClientTest {
protected:
    void SetUp() override
    {
        HelperClientTest::SetUp();
        ASSERT_TRUE(tools.isValid());
        interpreter = tools.filePath("python3");
        QFile script(interpreter);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(interpreterScript);
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        fake.route("POST", "/v1/project/environment", [this](const FakeHelper::Request &) {
            std::lock_guard guard(lock);
            ++environmentRequests;
            return FakeHelper::Response{200, encode({{"ok", true}, {"projectPath", "/p"}, {"pythonExecutable", interpreter},
                                                     {"venvExists", true}})};
        });
        fake.route("POST", "/v1/pip/start", [this](const FakeHelper::Request &request) { return startPip(request); });
        fake.route("POST", "/v1/python/run/read", [this](const FakeHelper::Request &request) {
            std::lock_guard guard(lock);
            ++reads;
            const QJsonObject body = json(request.body);
            readBodies.append(body);
            // The test's output is all on "standard error": one cursor walks it.
            const qint64 cursor = body.value("stderrCursor").toInteger();
            const QByteArray chunk = said.mid(cursor, chunkSize);
            const bool drained = cursor + chunk.size() >= said.size();
            QJsonObject reply{{"ok", true}, {"stdoutCursor", 0}, {"stderrCursor", cursor + chunk.size()},
                              {"stdout", ""}, {"stderr", QString::fromLatin1(chunk.toBase64())},
                              {"running", !(drained && endsWhenDrained)}};
            if (drained && endsWhenDrained)
                reply.insert("exitCode", exitCode);
            return FakeHelper::Response{200, encode(reply)};
        });
        fake.route("POST", "/v1/python/run/close", [this](const FakeHelper::Request &request) {
            std::lock_guard guard(lock);
            ++closes[json(request.body).value("runID").toString()];
            return FakeHelper::Response{200, R"({"ok":true})"};
        });
    }

    // Runs the stand-in interpreter to its end; its output is then read.
    FakeHelper::Response startPip(const FakeHelper::Request &request)
    {
        const QJsonObject body = json(request.body);
        QStringList arguments{"-m", "pip"};
        for (const QJsonValue &argument : body.value("arguments").toArray())
            arguments << argument.toString();
        QProcess pip;
        pip.start(interpreter, arguments);
        pip.waitForFinished(60000);
        std::lock_guard guard(lock);
        starts.append(body);
        said = pip.readAllStandardError() + pip.readAllStandardOutput();
        exitCode = pip.exitCode();
        return FakeHelper::Response{200, encode({{"ok", true}, {"runID", currentRun()}, {"pythonExecutable", interpreter}})};
    }

    void leave(const QString &key, const QByteArray &out, int status = 0)
    {
        QFile file(tools.filePath(key + ".out"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(out);
        file.close();
        QFile code(tools.filePath(key + ".status"));
        ASSERT_TRUE(code.open(QIODevice::WriteOnly));
        code.write(QByteArray::number(status));
    }
    // The argument lists the interpreter was started with, in order.
    QList<QStringList> interpreterCalls() const
    {
        QFile file(tools.filePath("args.log"));
        QList<QStringList> calls;
        if (!file.open(QIODevice::ReadOnly))
            return calls;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            QStringList args = QString::fromUtf8(line).split(QChar(0x1f));
            args.removeLast();
            calls.append(args);
        }
        return calls;
    }
    // The id of the run started last; call with the lock held.
    QString currentRun() const { return QStringLiteral("R%1").arg(starts.size()); }
    // How often the run started last was closed, once its close came.
    int closeCount()
    {
        QString run;
        {
            std::lock_guard guard(lock);
            run = currentRun();
        }
        // The close runs in the background: wait for it to land (the limit
        // only ends a test whose close never comes).
        for (int waited = 0; waited < 30000; waited += 10) {
            {
                std::lock_guard guard(lock);
                if (closes.value(run) > 0)
                    return closes.value(run);
            }
            QThread::msleep(10);
        }
        return 0;
    }

    QTemporaryDir tools;
    QString interpreter;
    QUrl project = QUrl::fromLocalFile("/work/my project");
    std::mutex lock;
    QByteArray said; // what the started pip wrote
    int exitCode = 0;
    QList<QJsonObject> starts;
    QList<QJsonObject> readBodies;
    int environmentRequests = 0;
    int chunkSize = 61;
    bool endsWhenDrained = true;
    int reads = 0;
    QHash<QString, int> closes; // by run id
};

TEST_F(PipRequestsTest, OnePipOperationCarriesTheArgumentListAndStreamsTheOutput)
{
    chunkSize = 7;
    leave("freeze", "a==1\nb==2\n", 3);
    QStringList pieces;
    auto result = client->packages().runPip(project, QString("/opt/py/bin/python3"), {"freeze", "it's; rm -rf ~", "--all"},
                                            std::chrono::seconds(30), [&](const QString &piece) { pieces << piece; });
    ASSERT_TRUE(result.has_value()) << qPrintable(result.error().errorDescription());
    EXPECT_EQ(result->exitStatus, 3);
    EXPECT_EQ(result->output, QByteArray("a==1\nb==2\n"));
    // Each piece as it came, none lost or repeated.
    EXPECT_GT(pieces.size(), 1);
    EXPECT_EQ(pieces.join(QString()), QStringLiteral("a==1\nb==2\n"));
    // The arguments reach pip as they were given: no shell read them.
    EXPECT_EQ(interpreterCalls(), (QList<QStringList>{{"-m", "pip", "freeze", "it's; rm -rf ~", "--all"}}));
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].value("projectPath"), "/work/my project");
    EXPECT_EQ(starts[0].value("customInterpreterPath"), "/opt/py/bin/python3");
    EXPECT_FALSE(starts[0].value("requestID").toString().isEmpty());
    // pip's own operation asks nothing else of the Helper.
    EXPECT_EQ(environmentRequests, 0);
    EXPECT_EQ(readBodies.last().value("runID"), "R1");
    EXPECT_EQ(closeCount(), 1);
}

TEST_F(PipRequestsTest, PipOperationEndings)
{
    // Out of time: pip is stopped (its run closed) and the call says so.
    endsWhenDrained = false;
    leave("freeze", "");
    EXPECT_EQ(client->packages().runPip(project, std::nullopt, {"freeze"}, std::chrono::milliseconds(300)),
              std::unexpected(Error{Code::installFailed, "The Helper command timed out."}));
    EXPECT_EQ(closeCount(), 1);
    // The Helper waits for output on its side: the client asked it to.
    EXPECT_GT(readBodies.last().value("waitMilliseconds").toInteger(), 0);

    // A read that fails ends the call and closes the run.
    fake.route("POST", "/v1/python/run/read", FakeHelper::Response{200, R"({"ok":false,"stderr":"The run is not known to Quelbo Helper."})"});
    EXPECT_EQ(client->packages().runPip(project, std::nullopt, {"freeze"}, std::chrono::seconds(5)),
              std::unexpected(Error{Code::installFailed, "The run is not known to Quelbo Helper."}));
    EXPECT_EQ(closeCount(), 1);

    // The Helper's refusal of the start is the failure, in its own words.
    fake.route("POST", "/v1/pip/start", FakeHelper::Response{200, R"({"ok":false,"stderr":"The project folder is not trusted, so Quelbo does not use its .venv. Trust the folder to manage its packages."})"});
    EXPECT_EQ(client->packages().listInstalledPackages(project, false, std::nullopt),
              std::unexpected(Error{Code::installFailed, "The project folder is not trusted, so Quelbo does not use its .venv. Trust the folder to manage its packages."}));

    // A Helper without the operation asks for its update.
    fake.route("POST", "/v1/pip/start", FakeHelper::Response{404, ""});
    EXPECT_EQ(client->packages().runPip(project, std::nullopt, {"freeze"}, std::chrono::seconds(5)), std::unexpected(Error::updateRequired()));
}

TEST_F(PipRequestsTest, ListingWithNewestVersions)
{
    leave("list", R"([{"name":"Django","version":"4.2.0"},{"name":"requests","version":"2.31.0","latest_version":"9"}])");
    leave("outdated", R"([{"name":"django","version":"4.2.0","latest_version":"5.0.6","latest_filetype":"wheel"}])");
    auto packages = client->packages().listInstalledPackages(project, true, QString("/opt/py/bin/python3"));
    ASSERT_TRUE(packages.has_value()) << qPrintable(packages.error().errorDescription());
    EXPECT_EQ(*packages, (QList<QuelboHelperPackageClient::PythonPackage>{{"Django", "4.2.0", QString("5.0.6")}, {"requests", "2.31.0", std::nullopt}}));
    EXPECT_EQ(interpreterCalls(),
              (QList<QStringList>{{"-m", "pip", "list", "--format=json", "--disable-pip-version-check"},
                                  {"-m", "pip", "list", "--outdated", "--format=json", "--disable-pip-version-check"}}));
    for (const QJsonObject &start : starts)
        EXPECT_EQ(start.value("customInterpreterPath"), "/opt/py/bin/python3");

    // A failing outdated listing leaves every package without a newer version.
    leave("outdated", "ERROR: could not reach the index\n", 1);
    packages = client->packages().listInstalledPackages(project, true, std::nullopt);
    ASSERT_TRUE(packages.has_value());
    EXPECT_FALSE((*packages)[0].latestVersion.has_value());

    leave("list", "[]");
    packages = client->packages().listInstalledPackages(project, false, std::nullopt);
    ASSERT_TRUE(packages.has_value());
    EXPECT_TRUE(packages->isEmpty());

    leave("list", "ERROR: No module named pip\n", 1);
    EXPECT_EQ(client->packages().listInstalledPackages(project, true, std::nullopt),
              std::unexpected(Error{Code::installFailed, "ERROR: No module named pip\n"}));
    leave("list", R"([{"name":"x"}])");
    EXPECT_EQ(client->packages().listInstalledPackages(project, true, std::nullopt).error().code, Code::decodingFailed);
}

// The newest versions are asked for apart from the installed list, over the
// index and every added source, with one short try of each.
TEST_F(PipRequestsTest, NewestVersionsAskEverySourceOnceAndSayWhyWhenNoneAnswers)
{
    leave("outdated", "1 location(s) to search for versions of django:\n"
                      R"([{"name":"Django","version":"4.2.0","latest_version":"5.0.6","latest_filetype":"wheel"}])" "\n");
    auto latest = client->packages().latestVersions(project, std::nullopt, {"https://mirror.example/simple"});
    ASSERT_TRUE(latest.has_value()) << qPrintable(latest.error().errorDescription());
    EXPECT_EQ(*latest, (QHash<QString, QString>{{"django", "5.0.6"}}));
    EXPECT_EQ(interpreterCalls().last(),
              (QStringList{"-m", "pip", "list", "--outdated", "--format=json", "--disable-pip-version-check", "--retries", "0",
                           "--timeout", "5", "-vv", "--extra-index-url", "https://mirror.example/simple"}));

    // What pip says when the index takes the connection and never answers:
    // its listing is empty and only the verbose lines tell why.
    leave("outdated",
          "Could not fetch URL http://127.0.0.1:36449/simple/pip/: connection error: HTTPConnectionPool(host='127.0.0.1', "
          "port=36449): Max retries exceeded with url: /simple/pip/ (Caused by ReadTimeoutError(\"HTTPConnectionPool("
          "host='127.0.0.1', port=36449): Read timed out. (read timeout=5.0)\")) - skipping\n"
          "Skipping link: not a file: http://127.0.0.1:36449/simple/pip/\n[]\n");
    latest = client->packages().latestVersions(project, std::nullopt, {});
    ASSERT_FALSE(latest.has_value());
    EXPECT_EQ(latest.error().message, QStringLiteral("the index did not answer in time"));
}

TEST(OutdatedListing, WhatPipSaidBecomesTheNewestVersionsOrTheReason)
{
    const struct {
        const char *output;
        int status;
        std::optional<QHash<QString, QString>> latest;
        const char *reason;
    } cases[] = {
        {"[]\n", 0, QHash<QString, QString>{}, ""},
        {R"([{"name":"Rich","version":"13.0","latest_version":"13.7.1"}])", 0, QHash<QString, QString>{{"rich", "13.7.1"}}, ""},
        // One source answered: what it offers is shown though another failed.
        {"Could not fetch URL https://down.example/simple/a/: connection error: Read timed out.\n"
         R"([{"name":"a","version":"1","latest_version":"2"}])", 0, QHash<QString, QString>{{"a", "2"}}, ""},
        {"Could not fetch URL https://pypi.org/simple/a/: connection error: HTTPSConnectionPool(host='pypi.org', port=443): "
         "Max retries exceeded (Caused by NewConnectionError('...: Failed to establish a new connection: [Errno -3] "
         "Temporary failure in name resolution'))\n[]\n", 0, std::nullopt, "no connection to the index"},
        {"Traceback (most recent call last):\nModuleNotFoundError: No module named 'pip'\n", 1, std::nullopt,
         "ModuleNotFoundError: No module named 'pip'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output);
        const auto decoded = QuelboHelperPackageClient::decodeOutdatedListing(QByteArray(c.output), c.status);
        if (c.latest) {
            ASSERT_TRUE(decoded.has_value()) << qPrintable(decoded.error());
            EXPECT_EQ(*decoded, *c.latest);
        } else {
            ASSERT_FALSE(decoded.has_value());
            EXPECT_EQ(decoded.error(), QString::fromUtf8(c.reason));
        }
    }
}

TEST_F(PipRequestsTest, ListingRetriesOnceWhenTheHelperIsAway)
{
    leave("list", R"([{"name":"six","version":"1.16.0"}])");
    leave("outdated", "[]");
    int calls = 0;
    fake.route("POST", "/v1/pip/start", [&](const FakeHelper::Request &request) {
        if (++calls == 1)
            return FakeHelper::Response{.dropConnection = true};
        return startPip(request);
    });
    auto packages = client->packages().listInstalledPackages(project, true, std::nullopt);
    ASSERT_TRUE(packages.has_value()) << qPrintable(packages.error().errorDescription());
    EXPECT_EQ(calls, 3); // the dropped one, then the list and the outdated list

    // A failure that is not transient is final at once.
    calls = 0;
    fake.route("POST", "/v1/pip/start", [&](const FakeHelper::Request &) {
        ++calls;
        return FakeHelper::Response{401, ""};
    });
    EXPECT_EQ(client->packages().listInstalledPackages(project, true, std::nullopt), std::unexpected(Error::unauthorized()));
    EXPECT_EQ(calls, 1);
}

TEST_F(PipRequestsTest, NamesAndSourcesAreCheckedAndQuoted)
{
    leave("install", "Successfully installed x\n");
    enum class Op { upgrade, install, details };
    struct Case {
        Op op;
        QString text;
        std::optional<QString> error;       // nothing: sent
        QStringList arguments;              // as the interpreter got them
    };
    const QList<QString> indexes{"https://mirror.example.com/simple", "https://user:secret@private.example.com/simple",
                                 "ftp://files.example.com/simple", "http://plain.example.com/it's"};
    const QStringList extra{"--extra-index-url", "https://mirror.example.com/simple", "--extra-index-url",
                            "http://plain.example.com/it's"};
    const Case cases[] = {
        {Op::upgrade, "Django", std::nullopt, QStringList{"-m", "pip", "install", "--upgrade", "Django"} + extra},
        {Op::upgrade, "Django[argon2]", QString("Invalid package name."), {}},
        {Op::upgrade, "my pkg", QString("Invalid package name."), {}},
        {Op::upgrade, " Django", QString("Invalid package name."), {}},
        {Op::upgrade, "Django\n", QString("Invalid package name."), {}}, // the whole text, a final line feed included
        {Op::details, "Django\n", QString("Invalid package name."), {}},
        {Op::details, "-e", QString("Invalid package name."), {}},
        {Op::install, "  requests==2.31.0 \n", std::nullopt,
         QStringList{"-m", "pip", "install", "--upgrade", "requests==2.31.0"} + extra},
        {Op::install, "it's; rm -rf ~", std::nullopt, QStringList{"-m", "pip", "install", "--upgrade", "it's; rm -rf ~"} + extra},
        {Op::install, "-r requirements.txt", QString("Invalid package source."), {}},
        {Op::install, "x\u0015touch /tmp/pwned\r", QString("Invalid package source."), {}},
        {Op::install, " \n ", QString("Invalid package source."), {}},
        {Op::install, QString(4097, 'a'), QString("Invalid package source."), {}},
        {Op::install, QString(4096, 'a'), std::nullopt, QStringList{"-m", "pip", "install", "--upgrade", QString(4096, 'a')} + extra},
    };
    for (const Case &c : cases) {
        QFile::remove(tools.filePath("args.log"));
        fake.clearRequests();
        Client::Result<QString> result;
        switch (c.op) {
        case Op::upgrade: result = client->packages().upgradePackage(c.text, project, std::nullopt, indexes); break;
        case Op::install: result = client->packages().installPackageSource(c.text, project, std::nullopt, indexes); break;
        case Op::details: {
            auto details = client->packages().installedPackageDetails(c.text, project, std::nullopt);
            result = details ? Client::Result<QString>(details->name) : std::unexpected(details.error());
            break;
        }
        }
        const QString label = c.text.left(40);
        if (c.error) {
            EXPECT_EQ(result, std::unexpected(Error{Code::installFailed, *c.error})) << qPrintable(label);
            for (const auto &request : fake.requests())
                EXPECT_EQ(request.path, "/v1/python/run/close") << qPrintable(label); // the previous case's close
        } else {
            EXPECT_EQ(result, QString("Successfully installed x\n")) << qPrintable(label);
            EXPECT_EQ(interpreterCalls(), QList<QStringList>{c.arguments}) << qPrintable(label);
        }
    }

    leave("install", "ERROR: No matching distribution found for nothing-here\n", 1);
    EXPECT_EQ(client->packages().upgradePackage("nothing-here", project, std::nullopt, {}),
              std::unexpected(Error{Code::installFailed, "ERROR: No matching distribution found for nothing-here\n"}));
}

TEST_F(PipRequestsTest, DetailsFromPipShow)
{
    leave("show", "Name: Flask\r\nVersion: 3.0.3\r\nSummary: A simple framework for building complex web applications.\r\n"
                  "Home-page: \r\nAuthor: \r\nAuthor-email: Pallets <contact@palletsprojects.com>\r\nLicense: UNKNOWN\r\n"
                  "License-Expression: BSD-3-Clause\r\nRequires-Python: >=3.8\r\n"
                  "Project-URL: Documentation, https://flask.palletsprojects.com/\r\n"
                  "Project-URL: Source, https://github.com/pallets/flask/\r\n"
                  "Project-URL: Chat, javascript:alert(1)\r\n"
                  "Location: /p/.venv/lib/python3.11/site-packages\r\nRequires: Jinja2, Werkzeug\r\nRequired-by: \r\n");
    auto details = client->packages().installedPackageDetails("flask", project, std::nullopt);
    ASSERT_TRUE(details.has_value()) << qPrintable(details.error().errorDescription());
    EXPECT_EQ(details->name, "Flask");
    EXPECT_EQ(details->latestVersion, "3.0.3");
    EXPECT_FALSE(details->author.has_value());
    EXPECT_EQ(details->authorEmail, "Pallets <contact@palletsprojects.com>");
    EXPECT_EQ(details->license, "BSD-3-Clause");
    EXPECT_EQ(details->requiresPython, ">=3.8");
    EXPECT_EQ(details->packageURL, QUrl("https://pypi.org/project/Flask/"));
    EXPECT_EQ(details->links, (QList<QuelboHelperPackageClient::PythonPackageLink>{{"Documentation", QUrl("https://flask.palletsprojects.com/")},
                                                                 {"Source", QUrl("https://github.com/pallets/flask/")}}));
    EXPECT_EQ(interpreterCalls(), (QList<QStringList>{{"-m", "pip", "show", "flask", "--disable-pip-version-check"}}));

    leave("show", "WARNING: Package(s) not found: nope\n", 1);
    EXPECT_EQ(client->packages().installedPackageDetails("nope", project, std::nullopt),
              std::unexpected(Error{Code::installFailed, "WARNING: Package(s) not found: nope\n"}));
}

TEST_F(PipRequestsTest, LookUpAsksPipThenTheIndex)
{
    TestHttpServer index;
    ASSERT_TRUE(index.listen());
    client->packages().setPackageIndexURL(index.url("/"), 2000);
    const QByteArray metadata = R"({"info":{"name":"Django","version":"5.0.6","summary":"A high-level Python web framework.",
        "package_url":"https://pypi.org/project/Django/","project_urls":{"Source":"https://github.com/django/django"}}})";
    index.route("GET", "/pypi/Django/json", TestHttpServer::Response{200, {{"Content-Type", "application/json"}}, metadata});
    leave("index", "WARNING: pip index is currently an experimental command.\nDjango (5.0.6)\nAvailable versions: 5.0.6, 5.0.5\n");
    // pip on this thread, as a worker asks it; the index's answer through the event loop.
    const auto lookUp = [&](const QString &name, const QList<QString> &indexes)
        -> QuelboHelperPackageClient::Result<QuelboHelperPackageClient::PythonPackageSearchResult> {
        const auto found = client->packages().lookUpPyPIVersion(name, project, std::nullopt, indexes);
        if (!found)
            return std::unexpected(found.error());
        return awaitFuture(client->packages().pyPIPackageDetails(*found));
    };

    // pip's spelling of the name is the one looked up.
    auto found = lookUp("django", {"https://mirror.example.com/simple"});
    ASSERT_TRUE(found.has_value()) << qPrintable(found.error().errorDescription());
    EXPECT_EQ(found->name, "Django");
    EXPECT_EQ(found->summary, "A high-level Python web framework.");
    EXPECT_EQ(interpreterCalls(),
              (QList<QStringList>{{"-m", "pip", "index", "versions", "django", "--disable-pip-version-check",
                                   "--extra-index-url", "https://mirror.example.com/simple"}}));

    // Without metadata the lookup still gives pip's name and version.
    leave("index", "  Flask-Login\t (0.6.3)\nAvailable versions: 0.6.3\n");
    auto minimal = lookUp("flask_login", {});
    ASSERT_TRUE(minimal.has_value());
    QuelboHelperPackageClient::PythonPackageSearchResult expected;
    expected.name = "Flask-Login";
    expected.latestVersion = "0.6.3";
    expected.summary = "No package description was returned by PyPI.";
    expected.packageURL = index.url("/project/Flask-Login/");
    EXPECT_EQ(*minimal, expected);

    struct Case {
        QString name;
        QByteArray output;
        int status;
        QString error;
    };
    const Case cases[] = {
        {"nope", "ERROR: No matching distribution found for nope\n", 1, "ERROR: No matching distribution found for nope\n"},
        {"odd", "odd 1.0\nAvailable versions: none\n", 0, "PyPI did not return a version for odd."},
        // Only the first line with " (" counts, even without its ")".
        {"odd", "odd (2.0\nodd (3.0)\n", 0, "PyPI did not return a version for odd."},
        {"two words", "", 0, "Enter an exact PyPI package name."},
    };
    for (const Case &c : cases) {
        leave("index", c.output, c.status);
        EXPECT_EQ(lookUp(c.name, {}),
                  std::unexpected(Error{Code::installFailed, c.error}))
            << qPrintable(c.name);
    }
}

TEST(PipShowOutput, FieldRules)
{
    const QUrl index("https://pypi.org/");
    struct Case {
        QString output;
        QuelboHelperPackageClient::PythonPackageSearchResult expected;
    };
    const Case cases[] = {
        {"", {"req-name", "Installed", "Installed in the project environment.", "", std::nullopt, std::nullopt,
              std::nullopt, std::nullopt, std::nullopt, QUrl("https://pypi.org/project/req-name/"), {}}},
        {"Name: a\nName: b\nLicense: MIT\nHome-page: https://a.example.com\nProject-URL: Home, https://a.example.com\n"
         "Project-URL: no-comma-here\nProject-URL: ,Tracker, https://t.example.com\n  Indented: https://x\n",
         {"a", "Installed", "Installed in the project environment.", "", std::nullopt, std::nullopt, std::nullopt,
          QString("MIT"), std::nullopt, QUrl("https://a.example.com"),
          {{"Home", QUrl("https://a.example.com")}, {",Tracker", QUrl("https://t.example.com")}}}},
        {"Name: b\nHome-page: https://b.example.com/\nProject-URL: Docs, https://docs.example.com/a,b\n",
         {"b", "Installed", "Installed in the project environment.", "", std::nullopt, std::nullopt, std::nullopt,
          std::nullopt, std::nullopt, QUrl("https://b.example.com/"),
          {{"Docs", QUrl("https://docs.example.com/a,b")}, {"Homepage", QUrl("https://b.example.com/")}}}},
        // A home page that is no web page is neither the package address nor a link.
        {"Name: c\nHome-page: file:///etc/passwd\n",
         {"c", "Installed", "Installed in the project environment.", "", std::nullopt, std::nullopt, std::nullopt,
          std::nullopt, std::nullopt, QUrl("https://pypi.org/project/c/"), {}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboHelperPackageClient::parsePipShowOutput(c.output, "req-name", index), c.expected) << qPrintable(c.output);
}

} // namespace
