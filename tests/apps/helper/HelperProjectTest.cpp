#include "StandInHelper.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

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

QStringList installed(const QJsonObject &environment)
{
    QStringList names;
    for (const QJsonValue &value : environment.value(QStringLiteral("installedPackages")).toArray())
        names.append(value.toString());
    return names;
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
    const QString project = makeProject(
        helper.home.path(), QStringLiteral("proj"),
        {{QStringLiteral("pyproject.toml"),
          QStringLiteral("[project]\nname = \"demo\"\nversion = \"0.1\"\ndependencies = [\"otherwheel @ file://%1\"]\n").arg(secondWheel)}});
    const QJsonObject where{{QStringLiteral("projectPath"), project}};

    auto before = helper.post(QStringLiteral("v1/project/environment"), where, 3);
    ASSERT_EQ(before.status, 200);
    EXPECT_FALSE(before.body.value(QStringLiteral("venvExists")).toBool());
    EXPECT_EQ(before.body.value(QStringLiteral("pythonExecutable")).toString(), QStringLiteral("/usr/bin/python3.11"));

    auto ensured = helper.post(QStringLiteral("v1/project/ensure-venv"), where, 600);
    ASSERT_EQ(ensured.status, 200);
    ASSERT_TRUE(ensured.body.value(QStringLiteral("ok")).toBool()) << ensured.body.value(QStringLiteral("stderr")).toString().toStdString();
    const QString venv = QDir(project).filePath(QStringLiteral(".venv"));
    EXPECT_TRUE(ensured.body.value(QStringLiteral("venvExists")).toBool());
    EXPECT_EQ(ensured.body.value(QStringLiteral("virtualEnvironment")).toString(), venv);
    EXPECT_EQ(ensured.body.value(QStringLiteral("pythonExecutable")).toString(), venv + QStringLiteral("/bin/python"));
    EXPECT_TRUE(QFileInfo(venv + QStringLiteral("/bin/python")).isExecutable());

    auto pip = helper.post(QStringLiteral("v1/pip/install"),
                           {{QStringLiteral("projectPath"), project}, {QStringLiteral("package"), firstWheel}}, 1800);
    ASSERT_EQ(pip.status, 200);
    EXPECT_TRUE(pip.body.value(QStringLiteral("ok")).toBool()) << pip.body.value(QStringLiteral("stderr")).toString().toStdString();
    EXPECT_EQ(pip.body.value(QStringLiteral("exitCode")).toInteger(), 0);
    EXPECT_EQ(pip.body.value(QStringLiteral("virtualEnvironment")).toString(), venv);

    // The declared dependency of pyproject.toml.
    auto dependencies = helper.post(QStringLiteral("v1/project/install-dependencies"), where, 1800);
    ASSERT_EQ(dependencies.status, 200);
    EXPECT_TRUE(dependencies.body.value(QStringLiteral("ok")).toBool())
        << dependencies.body.value(QStringLiteral("stderr")).toString().toStdString();

    auto after = helper.post(QStringLiteral("v1/project/environment"), where, 3);
    EXPECT_EQ(after.body.value(QStringLiteral("pythonExecutable")).toString(), venv + QStringLiteral("/bin/python"));
    EXPECT_EQ(after.body.value(QStringLiteral("pythonVersion")).toString().left(5), QStringLiteral("3.11."));
    const QStringList names = installed(after.body);
    EXPECT_TRUE(names.contains(QStringLiteral("pip")));
    EXPECT_TRUE(names.contains(QStringLiteral("tinywheel")));
    EXPECT_TRUE(names.contains(QStringLiteral("otherwheel")));
    EXPECT_TRUE(after.body.value(QStringLiteral("sitePackagesPath")).toString().startsWith(venv));

    // Runs now use the project's environment.
    auto run = helper.post(QStringLiteral("v1/python/run"),
                           {{QStringLiteral("projectPath"), project},
                            {QStringLiteral("code"), QStringLiteral("import sys, tinywheel, otherwheel\nprint(tinywheel.VALUE, sys.prefix)\n")},
                            {QStringLiteral("requestID"), QStringLiteral("R")}});
    EXPECT_EQ(run.body.value(QStringLiteral("stdout")).toString(), QStringLiteral("42 %1\n").arg(venv));
    EXPECT_EQ(run.body.value(QStringLiteral("virtualEnvironment")).toString(), venv);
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.task);
        const auto reply = helper.post(QStringLiteral("v1/project/task"),
                                       {{QStringLiteral("projectPath"), project},
                                        {QStringLiteral("task"), QLatin1String(c.task)},
                                        {QStringLiteral("arguments"), c.arguments},
                                        {QStringLiteral("requestID"), QStringLiteral("T-%1").arg(QLatin1String(c.task))}},
                                       600);
        ASSERT_EQ(reply.status, 200);
        const qint64 exitCode = reply.body.value(QStringLiteral("exitCode")).toInteger();
        if (c.nonZero)
            EXPECT_NE(exitCode, 0);
        else
            EXPECT_EQ(exitCode, c.exitCode);
        EXPECT_EQ(reply.body.value(QStringLiteral("ok")).toBool(), exitCode == 0);
        EXPECT_TRUE(reply.body.value(QLatin1String(c.stream)).toString().contains(c.contains))
            << reply.body.value(QStringLiteral("stdout")).toString().toStdString()
            << reply.body.value(QStringLiteral("stderr")).toString().toStdString();
    }
}

TEST_F(HelperProjectTest, CoverageOfTheTestSuiteComesBackAsCoveragePyJson)
{
    const QString project = makeProject(
        helper.home.path(), QStringLiteral("proj"),
        {{QStringLiteral("calc.py"), QStringLiteral("def add(a, b):\n    return a + b\n\ndef unused():\n    return 0\n")},
         {QStringLiteral("test_calc.py"), QStringLiteral("from calc import add\n\ndef test_add():\n    assert add(1, 2) == 3\n")}});
    const auto reply = helper.post(QStringLiteral("v1/project/coverage"),
                                   {{QStringLiteral("projectPath"), project},
                                    {QStringLiteral("usePytest"), true},
                                    {QStringLiteral("requestID"), QStringLiteral("COV")}},
                                   600);
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.value(QStringLiteral("exitCode")).toInteger(), 0) << reply.body.value(QStringLiteral("stderr")).toString().toStdString();
    EXPECT_TRUE(reply.body.value(QStringLiteral("stdout")).toString().contains(QStringLiteral("calc.py")));
    const QJsonObject report = QJsonDocument::fromJson(reply.body.value(QStringLiteral("coverageJSON")).toString().toUtf8()).object();
    const QJsonObject calc = report.value(QStringLiteral("files")).toObject().value(QStringLiteral("calc.py")).toObject();
    ASSERT_FALSE(calc.isEmpty()) << reply.body.value(QStringLiteral("coverageJSON")).toString().toStdString();
    EXPECT_EQ(calc.value(QStringLiteral("missing_lines")).toArray(), QJsonArray{5});
    // The measurement stays out of the project.
    EXPECT_FALSE(QFileInfo::exists(QDir(project).filePath(QStringLiteral(".coverage"))));
}

} // namespace
