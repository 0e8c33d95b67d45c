#include "StandInHelper.h"
#include "libs/platform/QuelboProjectTrust.h"

#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "apps/quelbo/helper_client/QuelboHelperPackageClient.h"
#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

using Client = QuelboHelperClient;

// A small pure-Python wheel, written the way a build tool writes one, so it
// installs without a package index.
QString makeWheel(const QString &folder, const QString &name)
{
    const QString script = QStringLiteral(R"PY(
import base64, hashlib, os, sys, zipfile
out, name = sys.argv[1], sys.argv[2]
ver = "0.1"
files = {f"{name}/__init__.py": "VALUE = 42\n",
         f"{name}-{ver}.dist-info/METADATA": f"Metadata-Version: 2.1\nName: {name}\nVersion: {ver}\n",
         f"{name}-{ver}.dist-info/WHEEL": "Wheel-Version: 1.0\nGenerator: test\nRoot-Is-Purelib: true\nTag: py3-none-any\n"}
path = os.path.join(out, f"{name}-{ver}-py3-none-any.whl")
record = []
with zipfile.ZipFile(path, "w") as z:
    for n, c in files.items():
        z.writestr(n, c)
        d = base64.urlsafe_b64encode(hashlib.sha256(c.encode()).digest()).rstrip(b"=").decode()
        record.append(f"{n},sha256={d},{len(c.encode())}")
    record.append(f"{name}-{ver}.dist-info/RECORD,,")
    z.writestr(f"{name}-{ver}.dist-info/RECORD", "\n".join(record) + "\n")
print(path, end="")
)PY");
    QString output;
    QDir().mkpath(folder);
    if (runProgram(QStringLiteral("/usr/bin/python3.11"), {QStringLiteral("-c"), script, folder, name}, folder, &output) != 0)
        return {};
    return output;
}

class HelperProjectTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(helper.start()); }
    StandInHelper helper;
};

TEST_F(HelperProjectTest, EnsureVenvCreatesTheEnvironmentAndInstallsGoIntoIt)
{
    const QString wheels = QDir(helper.home.path()).filePath(QStringLiteral("wheels"));
    const QString firstWheel = makeWheel(wheels, QStringLiteral("tinywheel"));
    const QString secondWheel = makeWheel(wheels, QStringLiteral("otherwheel"));
    ASSERT_FALSE(firstWheel.isEmpty());
    const QString project = makeProject(helper.home.path(), QStringLiteral("proj"), {});
    const QString thirdWheel = makeWheel(wheels, QStringLiteral("thirdwheel"));
    Client &client = helper.client();
    const QUrl url = QUrl::fromLocalFile(project);
    const QString venv = QDir(project).filePath(QStringLiteral(".venv"));

    auto before = client.environment().projectEnvironment(url, false, std::nullopt);
    ASSERT_TRUE(before.has_value());
    EXPECT_FALSE(before->venvExists);
    EXPECT_EQ(before->pythonExecutable, QStringLiteral("/usr/bin/python3.11"));

    // The user's own project: trusted to have and run its environment.
    ASSERT_TRUE(QuelboProjectTrust::trust(project).has_value());
    auto ensured = client.environment().projectEnvironment(url, true, std::nullopt);
    ASSERT_TRUE(ensured.has_value()) << quelboExternalHelperErrorMessage(ensured.error()).toStdString();
    EXPECT_TRUE(ensured->venvExists);
    EXPECT_EQ(ensured->virtualEnvironment, venv);
    EXPECT_EQ(ensured->pythonExecutable, venv + QStringLiteral("/bin/python"));
    EXPECT_TRUE(QFileInfo(venv + QStringLiteral("/bin/python")).isExecutable());

    // "v1/pip/install"
    QStringList progress;
    auto pip = client.environment().installPackage(firstWheel, url, std::nullopt, [&](const QString &line) { progress.append(line); });
    ASSERT_TRUE(pip.has_value()) << quelboExternalHelperErrorMessage(pip.error()).toStdString();
    EXPECT_EQ(progress.value(1), QStringLiteral("✓ %1 installed in %2").arg(firstWheel, venv));

    // Any other pip call, through the Helper's pip operation.
    auto typed = client.packages().installPackageSource(secondWheel, url, std::nullopt, {});
    ASSERT_TRUE(typed.has_value()) << quelboExternalHelperErrorMessage(typed.error()).toStdString();
    EXPECT_TRUE(typed->contains(QStringLiteral("Successfully installed otherwheel"))) << typed->toStdString();

    // The dependency pyproject.toml declares.
    QFile pyproject(QDir(project).filePath(QStringLiteral("pyproject.toml")));
    ASSERT_TRUE(pyproject.open(QIODevice::WriteOnly));
    pyproject.write(QStringLiteral("[project]\nname = \"demo\"\nversion = \"0.1\"\ndependencies = [\"thirdwheel @ file://%1\"]\n")
                        .arg(thirdWheel).toUtf8());
    pyproject.close();
    auto dependencies = client.environment().installProjectDependencies(url, std::nullopt);
    ASSERT_TRUE(dependencies.has_value()) << quelboExternalHelperErrorMessage(dependencies.error()).toStdString();

    auto listed = client.packages().listInstalledPackages(url, false, std::nullopt);
    ASSERT_TRUE(listed.has_value()) << quelboExternalHelperErrorMessage(listed.error()).toStdString();
    QStringList names;
    for (const auto &package : *listed)
        names.append(package.name + QLatin1Char(' ') + package.version);
    for (const char *expected : {"tinywheel 0.1", "otherwheel 0.1", "thirdwheel 0.1"})
        EXPECT_TRUE(names.contains(QLatin1String(expected))) << expected << " in " << names.join(QStringLiteral(", ")).toStdString();

    auto after = client.environment().projectEnvironment(url, false, std::nullopt);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->pythonVersion.value_or(QString()).left(5), QStringLiteral("3.11."));
    EXPECT_TRUE(after->sitePackagesPath.value_or(QString()).startsWith(venv));
    EXPECT_TRUE(after->installedPackages.value_or(QList<QString>{}).contains(QStringLiteral("thirdwheel")));

    // Runs now use the project's environment.
    auto run = client.runs().runPythonBuffered(QStringLiteral("import sys, tinywheel, otherwheel, thirdwheel\nprint(tinywheel.VALUE, sys.prefix)\n"),
                                        url, std::nullopt, std::nullopt, false, std::nullopt);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->first, QStringLiteral("42 %1\n").arg(venv));
    EXPECT_EQ(run->second, QString());
}

TEST_F(HelperProjectTest, ProjectTasksRunTheirToolsAndSayWhenOneIsMissing)
{
    const QString project = makeProject(
        helper.home.path(), QStringLiteral("proj"),
        {{QStringLiteral("tests/test_sample.py"),
          QStringLiteral("def test_passes():\n    assert 1 + 1 == 2\n\ndef test_fails():\n    assert 1 + 1 == 3\n")},
         {QStringLiteral("broken.py"), QStringLiteral("def f(:\n")}});
    struct Case {
        const char *task;
        QJsonArray arguments;
        bool nonZero;
        qint64 exitCode;
        const char *stream;
        QString contains;
    };
    const QList<Case> cases{
        {"test", {}, false, 1, "stdout", QStringLiteral("1 failed, 1 passed")},
        {"test", {QStringLiteral("-k"), QStringLiteral("passes")}, false, 0, "stdout", QStringLiteral("1 passed, 1 deselected")},
        {"compile", {}, true, 0, "stdout", QStringLiteral("broken.py")},
        {"mypy", {QStringLiteral("broken.py")}, true, 0, "stdout", QStringLiteral("broken.py:1")},
        {"ruff", {}, false, 127, "stderr", QStringLiteral("ruff is not installed in the project environment")},
        {"deploy", {}, false, -1, "stderr", QStringLiteral("Quelbo Helper does not know the project task “deploy”.")},
    };
    const QUrl url = QUrl::fromLocalFile(project);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.task);
        QList<QString> arguments;
        for (const QJsonValue &value : c.arguments)
            arguments.append(value.toString());
        auto result = helper.client().runs().runProjectTask(QLatin1String(c.task), url, arguments, true, std::nullopt);
        ASSERT_TRUE(result.has_value()) << quelboExternalHelperErrorMessage(result.error()).toStdString();
        if (c.nonZero)
            EXPECT_NE(result->exitCode, 0);
        else
            EXPECT_EQ(result->exitCode, c.exitCode);
        EXPECT_EQ(result->ok, result->exitCode == 0);
        EXPECT_FALSE(result->wasStopped);
        EXPECT_EQ(result->pythonExecutable, QStringLiteral("/usr/bin/python3.11"));
        const QString &stream = QByteArrayView(c.stream) == "stdout" ? result->stdoutText : result->stderrText;
        EXPECT_TRUE(stream.contains(c.contains)) << result->stdoutText.toStdString() << result->stderrText.toStdString();
    }
}

TEST_F(HelperProjectTest, CoverageOfTheTestSuiteComesBackAsCoveragePyJson)
{
    const QString project = makeProject(
        helper.home.path(), QStringLiteral("proj"),
        {{QStringLiteral("calc.py"), QStringLiteral("def add(a, b):\n    return a + b\n\ndef unused():\n    return 0\n")},
         {QStringLiteral("test_calc.py"), QStringLiteral("from calc import add\n\ndef test_add():\n    assert add(1, 2) == 3\n")}});
    auto result = helper.client().runs().runCoverage(QUrl::fromLocalFile(project), std::nullopt, true, std::nullopt);
    ASSERT_TRUE(result.has_value()) << quelboExternalHelperErrorMessage(result.error()).toStdString();
    EXPECT_EQ(result->exitCode, 0) << result->output.toStdString();
    EXPECT_FALSE(result->wasStopped);
    EXPECT_TRUE(result->output.contains(QStringLiteral("calc.py")));
    ASSERT_TRUE(result->coverageJSON.has_value());
    const QJsonObject report = QJsonDocument::fromJson(result->coverageJSON->toUtf8()).object();
    const QJsonObject calc = report.value(QStringLiteral("files")).toObject().value(QStringLiteral("calc.py")).toObject();
    ASSERT_FALSE(calc.isEmpty()) << result->coverageJSON->toStdString();
    EXPECT_EQ(calc.value(QStringLiteral("missing_lines")).toArray(), QJsonArray{5});
    // The measurement stays out of the project.
    EXPECT_FALSE(QFileInfo::exists(QDir(project).filePath(QStringLiteral(".coverage"))));
}

TEST_F(HelperProjectTest, FailedEnvironmentRepliesAreReadAsFailuresByEveryFamily)
{
    Client &client = helper.client();
    const QString project = makeProject(helper.home.path(), QStringLiteral("proj"), {});
    const QUrl url = QUrl::fromLocalFile(project);
    const std::optional<QString> missingInterpreter = QDir(project).filePath(QStringLiteral("no-such-python"));
    // A failure the Helper explains, not a reply the client cannot decode.
    const auto expected = std::unexpected(QuelboExternalHelperError::invalidResponse());
    EXPECT_EQ(client.environment().projectEnvironment(url, false, missingInterpreter), expected);
    EXPECT_EQ(client.environment().projectEnvironment(QUrl::fromLocalFile(project + QStringLiteral("/gone")), true, std::nullopt), expected);
    EXPECT_EQ(client.environment().prepareProjectEnvironment(url, missingInterpreter, {}), expected);
    EXPECT_EQ(client.runs().runCoverage(url, std::nullopt, true, missingInterpreter), expected);
    // pip's own operation passes the Helper's reason on as it gave it.
    const auto listed = client.packages().listInstalledPackages(url, true, missingInterpreter);
    const auto details = client.packages().installedPackageDetails(QStringLiteral("pip"), url, missingInterpreter);
    ASSERT_FALSE(listed.has_value());
    ASSERT_FALSE(details.has_value());
    for (const QuelboExternalHelperError &failed : {listed.error(), details.error()}) {
        EXPECT_EQ(failed.code, QuelboExternalHelperErrorCode::installFailed);
        EXPECT_TRUE(failed.message.contains(*missingInterpreter)) << failed.message.toStdString();
    }

    const auto raw = helper.post(QStringLiteral("v1/project/environment"),
                                 {{QStringLiteral("projectPath"), project}, {QStringLiteral("customInterpreterPath"), *missingInterpreter}});
    EXPECT_FALSE(raw.body.value(QStringLiteral("ok")).toBool());
    EXPECT_FALSE(raw.body.value(QStringLiteral("stderr")).toString().isEmpty());
}

} // namespace

TEST_F(HelperProjectTest, PipRunsWithTheProjectsInterpreterOnceItsFolderIsTrusted)
{
    using namespace std::chrono_literals;
    Client &client = helper.client();
    const QString project = makeProject(helper.home.path(), QStringLiteral("brought"), {});
    const QUrl url = QUrl::fromLocalFile(project);
    // A .venv the folder brought along (without pip, so what runs is plain).
    ASSERT_EQ(runProgram(QStringLiteral("/usr/bin/python3.11"),
                         {QStringLiteral("-m"), QStringLiteral("venv"), QStringLiteral("--without-pip"), project + QStringLiteral("/.venv")}),
              0);
    const QuelboExternalHelperError untrusted = QuelboExternalHelperError::make(
        QuelboExternalHelperErrorCode::installFailed,
        QStringLiteral("The project folder is not trusted, so Quelbo does not use its .venv. Trust the folder to manage its packages."));
    EXPECT_EQ(client.packages().runPip(url, std::nullopt, {QStringLiteral("list")}, 30s), std::unexpected(untrusted));

    ASSERT_TRUE(QuelboProjectTrust::trust(project).has_value());
    // Now the folder's own interpreter runs pip, which it lacks.
    auto missing = client.packages().runPip(url, std::nullopt, {QStringLiteral("list")}, 30s);
    ASSERT_TRUE(missing.has_value()) << quelboExternalHelperErrorMessage(missing.error()).toStdString();
    EXPECT_EQ(missing->exitStatus, 1);
    EXPECT_TRUE(missing->output.contains("No module named pip")) << missing->output.toStdString();

    // The first argument is pip's command, never an option.
    EXPECT_EQ(client.packages().runPip(url, std::nullopt, {QStringLiteral("--version")}, 30s),
              std::unexpected(QuelboExternalHelperError::make(QuelboExternalHelperErrorCode::installFailed,
                                                              QStringLiteral("No pip command was named."))));

    // A custom interpreter's pip answers, its output handed on as it comes.
    QString streamed;
    auto shown = client.packages().runPip(url, QStringLiteral("/usr/bin/python3.11"), {QStringLiteral("show"), QStringLiteral("pip")},
                                          60s, [&](const QString &piece) { streamed += piece; });
    ASSERT_TRUE(shown.has_value()) << quelboExternalHelperErrorMessage(shown.error()).toStdString();
    EXPECT_EQ(shown->exitStatus, 0);
    EXPECT_TRUE(shown->output.contains("Name: pip")) << shown->output.toStdString();
    EXPECT_EQ(streamed, QString::fromUtf8(shown->output));
}
