/*
 * Drives the environment client against a fake Helper and checks the requests it sends, the values
 * it returns and the progress lines it reports. Reading, creating and installing are tested on
 * their own first. Preparation then chains them: it reads or creates the environment, installs the
 * missing tools one after another and reads the environment again. The tests therefore compare the
 * order of the recorded requests as well as their bodies.
 */
#include "HelperClientFixture.h"

#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// With nullopt the installedPackages key is left out, while an empty list sends an empty array.
// The client keeps the two apart, so a reply without the key yields no list instead of an empty
// one.
QByteArray environmentReply(std::optional<QStringList> installed)
{
    QJsonObject reply{{"ok", true},
                      {"projectPath", "/work/p"},
                      {"virtualEnvironment", "/work/p/.venv"},
                      {"pythonExecutable", "/work/p/.venv/bin/python"},
                      {"venvExists", true},
                      {"pythonVersion", "3.11.2"},
                      {"runEnvironmentVariables", QJsonObject{{"VIRTUAL_ENV", "/work/p/.venv"}}}};
    if (installed)
        reply.insert("installedPackages", QJsonArray::fromStringList(*installed));
    return encode(reply);
}

// A successful install whose virtualEnvironment supplies the path shown in the closing progress
// line.
const QByteArray installed = R"({"ok":true,"exitCode":0,"stdout":"Successfully installed","stderr":"","virtualEnvironment":"/work/p/.venv"})";

TEST_F(HelperClientTest, ProjectEnvironmentReadOrCreate)
{
    // Only the reading route lists packages. The result of creating must therefore have no list,
    // which shows that it came from the other route.
    fake.route("POST", "/v1/project/environment", FakeHelper::Response{200, environmentReply(QStringList{"requests"})});
    fake.route("POST", "/v1/project/ensure-venv", FakeHelper::Response{200, environmentReply(std::nullopt)});
    const QUrl project = QUrl::fromLocalFile("/work/p");

    // The second argument chooses between reading (false) and creating (true).
    auto read = client->environment().projectEnvironment(project, false, QString("/opt/py/bin/python3"));
    ASSERT_TRUE(read.has_value()) << qPrintable(read.error().errorDescription());
    EXPECT_EQ(read->installedPackages, QList<QString>{"requests"});
    EXPECT_EQ(read->runEnvironmentVariables->value("VIRTUAL_ENV"), "/work/p/.venv");
    EXPECT_EQ(json(fake.requests().last().body),
              (QJsonObject{{"projectPath", "/work/p"}, {"customInterpreterPath", "/opt/py/bin/python3"}}));

    // Creating never names a custom interpreter.
    auto created = client->environment().projectEnvironment(project, true, QString("/opt/py/bin/python3"));
    ASSERT_TRUE(created.has_value());
    EXPECT_FALSE(created->installedPackages.has_value());
    EXPECT_EQ(fake.requests().last().path, "/v1/project/ensure-venv");
    EXPECT_EQ(json(fake.requests().last().body), (QJsonObject{{"projectPath", "/work/p"}}));

    struct Case {
        FakeHelper::Response response;
        Code error;
    };
    // With status 200, ok false is an invalid response even if the other fields are there. A
    // missing pythonExecutable, or installedPackages sent as text instead of an array, is a
    // decoding error. A 404 counts as an invalid response here, not as a call to update the
    // Helper.
    const Case cases[] = {
        {{200, R"({"ok":false,"projectPath":"/p","pythonExecutable":"/p/python","venvExists":false})"}, Code::invalidResponse},
        {{200, R"({"ok":true,"projectPath":"/p","venvExists":false})"}, Code::decodingFailed},
        {{200, R"({"ok":true,"projectPath":"/p","pythonExecutable":"/x","venvExists":false,"installedPackages":"pip"})"},
         Code::decodingFailed},
        {{401, ""}, Code::unauthorized},
        {{404, R"({"ok":false,"stderr":"unknown"})"}, Code::invalidResponse},
    };
    for (const Case &c : cases) {
        fake.route("POST", "/v1/project/environment", c.response);
        auto result = client->environment().projectEnvironment(project, false, std::nullopt);
        // Stops before error() is read, which a result holding a value does not have.
        ASSERT_FALSE(result.has_value()) << c.response.body.constData();
        EXPECT_EQ(result.error().code, c.error) << c.response.body.constData();
    }
}

TEST_F(HelperClientTest, InstallProgressLines)
{
    struct Case {
        bool dependencies;
        std::optional<QString> custom;
        QByteArray reply;
        QList<QString> progress;
        std::optional<Error> error;
    };
    // The opening line depends on whether a custom interpreter was named. The closing line says
    // "installed in" with the reply's virtual environment, "installed with" and the path for a
    // custom interpreter, and otherwise names Quelbo Helper. On failure the closing line and the
    // error carry the same text: stderr, or a sentence with the exit code when the streams are
    // empty.
    const Case cases[] = {
        {false, std::nullopt, installed,
         {"Installing rich with Quelbo Helper...", "✓ rich installed in /work/p/.venv"}, {}},
        {false, QString("/opt/py"), R"({"ok":true,"exitCode":0,"stdout":"","stderr":"","pythonExecutable":"/opt/py"})",
         {"Installing rich with selected custom Python...", "✓ rich installed with /opt/py"}, {}},
        {false, std::nullopt, R"({"ok":true,"exitCode":0,"stdout":"","stderr":""})",
         {"Installing rich with Quelbo Helper...", "✓ rich installed with Quelbo Helper"}, {}},
        {false, std::nullopt, R"({"ok":false,"exitCode":2,"stdout":"","stderr":""})",
         {"Installing rich with Quelbo Helper...", "Helper install failed with exit code 2"},
         Error{Code::installFailed, "Helper install failed with exit code 2"}},
        {false, std::nullopt, R"({"ok":false,"exitCode":1,"stdout":"","stderr":"No matching distribution"})",
         {"Installing rich with Quelbo Helper...", "No matching distribution"},
         Error{Code::installFailed, "No matching distribution"}},
        {true, std::nullopt, installed,
         {"Installing project dependencies with Quelbo Helper...", "✓ Project dependencies installed in /work/p/.venv"}, {}},
        {true, QString("/opt/py"), R"({"ok":true,"exitCode":0,"stdout":"","stderr":"","pythonExecutable":"/opt/py"})",
         {"Installing project dependencies with selected custom Python...", "✓ Project dependencies installed with /opt/py"}, {}},
        {true, std::nullopt, R"({"ok":true,"exitCode":0,"stdout":"","stderr":""})",
         {"Installing project dependencies with Quelbo Helper...", "✓ Project dependencies installed with Quelbo Helper"}, {}},
    };
    const QUrl project = QUrl::fromLocalFile("/work/p");
    for (const Case &c : cases) {
        // Both routes give the same reply, so a case works for either kind of install.
        fake.route("POST", "/v1/pip/install", FakeHelper::Response{200, c.reply});
        fake.route("POST", "/v1/project/install-dependencies", FakeHelper::Response{200, c.reply});
        // Declared inside the loop so that each case starts with no lines; the callback below
        // appends to it by reference during the call.
        QList<QString> progress;
        auto onProgress = [&](const QString &line) { progress.append(line); };
        auto result = c.dependencies ? client->environment().installProjectDependencies(project, c.custom, onProgress)
                                     : client->environment().installPackage("rich", project, c.custom, onProgress);
        EXPECT_EQ(progress, c.progress) << c.reply.constData();
        if (c.error) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), *c.error);
        } else {
            ASSERT_TRUE(result.has_value()) << c.reply.constData();
        }
        // Builds the exact body for the case. The package belongs only to a single install and the
        // interpreter is there only when named, so a null or empty entry sent in its place would
        // fail the comparison.
        QJsonObject body{{"projectPath", "/work/p"}};
        if (!c.dependencies)
            body.insert("package", "rich");
        if (c.custom)
            body.insert("customInterpreterPath", *c.custom);
        EXPECT_EQ(json(fake.requests().last().body), body);
    }

    // A refused install sends no result line.
    fake.route("POST", "/v1/pip/install", FakeHelper::Response{401, ""});
    QList<QString> progress;
    auto refused = client->environment().installPackage("rich", project, std::nullopt, [&](const QString &l) { progress.append(l); });
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), Error::unauthorized());
    // The opening line is reported although the request is refused. Unlike a reply with ok false,
    // a 401 reaches the caller through the result alone.
    EXPECT_EQ(progress, QList<QString>{"Installing rich with Quelbo Helper..."});
}

TEST_F(HelperClientTest, PreparationInstallsOnlyMissingEditorTools)
{
    struct Case {
        std::optional<QStringList> installed;
        QList<QString> expectedInstalls;
    };
    // Names are compared without regard to case, so PyTest counts as pytest. An installed
    // basedpyright makes pyright unnecessary. Having no list is treated like having nothing
    // installed, and the installs run in the order pytest, coverage, pyright.
    const Case cases[] = {
        {QStringList{"PyTest", "Coverage"}, {"pyright"}},
        {QStringList{"basedpyright"}, {"pytest", "coverage"}},
        {std::nullopt, {"pytest", "coverage", "pyright"}},
        {QStringList{"pytest", "coverage", "pyright"}, {}},
    };
    const QUrl project = QUrl::fromLocalFile("/work/p");
    // This is the reply defined at file level, not the member of Case with the same name, which is
    // a list of packages.
    fake.route("POST", "/v1/pip/install", FakeHelper::Response{200, installed});
    // The name "all" is in no other reply, so finding it in the result shows that the value comes
    // from the closing read and not from ensure-venv.
    fake.route("POST", "/v1/project/environment", FakeHelper::Response{200, environmentReply(QStringList{"all"})});
    for (const Case &c : cases) {
        // This reply alone differs between the cases and so decides which tools are installed.
        fake.route("POST", "/v1/project/ensure-venv", FakeHelper::Response{200, environmentReply(c.installed)});
        fake.clearRequests();
        auto prepared = client->environment().prepareProjectEnvironment(project, std::nullopt);
        ASSERT_TRUE(prepared.has_value());
        EXPECT_EQ(prepared->installedPackages, QList<QString>{"all"}); // the final read
        QList<QString> paths;
        QList<QString> packages;
        for (const auto &request : fake.requests()) {
            paths.append(request.path);
            if (request.path == "/v1/pip/install")
                packages.append(json(request.body).value("package").toString());
        }
        EXPECT_EQ(packages, c.expectedInstalls);
        EXPECT_EQ(paths.first(), "/v1/project/ensure-venv");
        EXPECT_EQ(paths.last(), "/v1/project/environment");
        // One request before the installs and one after: the first case makes 3 requests for one
        // tool, the last makes 2 for none.
        EXPECT_EQ(paths.size(), c.expectedInstalls.size() + 2);
    }

    // With a custom interpreter both reads name it and nothing is created;
    // a failing install ends the preparation before the next tool.
    fake.route("POST", "/v1/project/environment", FakeHelper::Response{200, environmentReply(QStringList{})});
    // Decides by the package in the request: pytest succeeds and coverage fails. The environment
    // lists nothing as installed, so pyright would come next if the failure did not end the run.
    fake.route("POST", "/v1/pip/install", [](const FakeHelper::Request &request) {
        const bool coverage = json(request.body).value("package") == "coverage";
        return FakeHelper::Response{200, coverage ? R"({"ok":false,"exitCode":1,"stdout":"","stderr":"no wheel"})" : installed};
    });
    fake.clearRequests();
    auto failed = client->environment().prepareProjectEnvironment(project, QString("/opt/py"));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), (Error{Code::installFailed, "no wheel"}));
    QList<QString> paths;
    for (const auto &request : fake.requests())
        paths.append(request.path);
    // One read, then pytest and coverage. There is no closing read after a failed install, so the
    // caller gets the error and no environment.
    EXPECT_EQ(paths, (QList<QString>{"/v1/project/environment", "/v1/pip/install", "/v1/pip/install"}));
    EXPECT_EQ(json(fake.requests().first().body).value("customInterpreterPath"), "/opt/py");
}

} // namespace
