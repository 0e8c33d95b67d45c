// The interpreter a request names is the one every road of the Helper runs,
// with the real bundled runtime, a real venv and the system's Python.
#include "StandInHelper.h"
#include "libs/platform/QuelboProjectTrust.h"

#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"

#include <QFile>
#include <QJsonArray>

namespace {

const QString systemPython = QStringLiteral("/usr/bin/python3.11");

// The environment variable wins; without it, the build folder's share directory is used.
QString resources()
{
    return qEnvironmentVariable("QUELBO_RESOURCES", QStringLiteral(QUELBO_BINARY_DIR "/share/quelbo"));
}

// The application's runtime as the window describes it to the Helper.
QuelboHelperWire::BundledRuntime bundledRuntime()
{
    const QString stdlib = resources() + QStringLiteral("/python-stdlib");
    // Pairs the system's Python with the bundled standard library as its home. That is why the
    // embedded row below expects the system's executable together with the library folder as
    // sys.prefix.
    return {systemPython, stdlib,
            {stdlib, stdlib + QStringLiteral("/lib-dynload"), resources() + QStringLiteral("/IDE-Toolchain/python"),
             resources() + QStringLiteral("/site-packages")}};
}

const QString whereCode = QStringLiteral("import sys\nprint('WHERE', sys.executable, sys.prefix)\n");

// "<executable> <prefix>" out of a program's "WHERE" line (after a prompt, maybe).
QString where(const QString &output)
{
    // For "Name? WHERE /usr/bin/python3.11 /usr\nNUMPY …" this skips the prompt and the six
    // characters of "WHERE " and returns "/usr/bin/python3.11 /usr". Without such a line, the
    // returned text holds the whole output, so the failed comparison shows what was printed
    // instead.
    const qsizetype at = output.indexOf(QStringLiteral("WHERE "));
    if (at < 0)
        return QStringLiteral("(no WHERE line in: %1)").arg(output);
    return output.mid(at + 6).section(u'\n', 0, 0).trimmed();
}

class HelperInterpreterChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so a build without these resources
        // reports a skip and not a failure.
        if (!QFileInfo(resources() + QStringLiteral("/python-stdlib")).isDir())
            GTEST_SKIP() << "the runtime's resources are not built";
        ASSERT_TRUE(helper.start());
        // The project's own test writes the executable and prefix to a file in the same form that
        // where() returns, so one expected text serves for all the checks. The path is relative:
        // the file is looked for in the project folder, so the test has to run there.
        project = makeProject(helper.home.path(), QStringLiteral("proj"),
                              {{QStringLiteral("tests/test_where.py"),
                                QStringLiteral("import sys\n\ndef test_where():\n"
                                               "    open('where-test.txt', 'w').write(sys.executable + ' ' + sys.prefix)\n")}});
        ASSERT_TRUE(QuelboProjectTrust::trust(project).has_value());
    }

    StandInHelper helper;
    QString project;
};

// Each row sets one choice and sends it down four roads: a plain run, a streaming run, the test
// task and the environment query. All four must agree on the row's expected interpreter.
TEST_F(HelperInterpreterChoiceTest, EveryRoadRunsTheInterpreterTheRequestNames)
{
    const QString venv = project + QStringLiteral("/.venv");
    // With the system's packages visible, "import numpy" in the venv can find the system's copy,
    // which lies outside the bundle.
    ASSERT_EQ(runProgram(systemPython, {QStringLiteral("-m"), QStringLiteral("venv"), QStringLiteral("--system-site-packages"), venv}), 0);
    const QString stdlib = resources() + QStringLiteral("/python-stdlib");

    struct Row {
        const char *name;
        // Empty means that no choice is named, which is different from naming any of the modes.
        std::optional<QuelboHelperWire::InterpreterChoice> choice;
        QString customInterpreterPath;
        QString expected; // sys.executable and sys.prefix
        // True for the embedded row alone, so it also serves below as the expected answer to
        // whether the bundled runtime is in use.
        bool numpyFromBundle;
    };
    const QList<Row> rows{
        // A .venv is there, and yet the bundled runtime runs.
        {"embedded", QuelboHelperWire::InterpreterChoice{QStringLiteral("embedded"), bundledRuntime()}, {},
         systemPython + u' ' + stdlib, true},
        {".venv", QuelboHelperWire::InterpreterChoice{QStringLiteral("helperVirtualEnvironment"), std::nullopt}, {},
         venv + QStringLiteral("/bin/python ") + venv, false},
        {"custom", QuelboHelperWire::InterpreterChoice{QStringLiteral("custom"), std::nullopt}, systemPython,
         systemPython + QStringLiteral(" /usr"), false},
        // Nothing named: the trusted .venv, as before the choice was sent.
        {"unnamed", std::nullopt, {}, venv + QStringLiteral("/bin/python ") + venv, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // One client serves all the rows, so the choice is set before the row's first request, and
        // the last row has to take back the one before it.
        helper.client().setProjectInterpreter(project, row.choice);
        // The client's methods take an optional path, while the raw requests below send an empty
        // text when there is none.
        const std::optional<QString> custom = row.customInterpreterPath.isEmpty() ? std::nullopt : std::optional(row.customInterpreterPath);

        // A run without input.
        const auto ran = helper.post(QStringLiteral("v1/python/run"),
                                     {{QStringLiteral("projectPath"), project},
                                      {QStringLiteral("code"), whereCode + QStringLiteral("import numpy\nprint('NUMPY', numpy.__file__)\n")},
                                      {QStringLiteral("customInterpreterPath"), row.customInterpreterPath},
                                      {QStringLiteral("requestID"), QStringLiteral("W-") + QLatin1String(row.name)}});
        const QString out = ran.body.value(QStringLiteral("stdout")).toString();
        // The WHERE line is printed before numpy is imported, so a missing numpy does not hide
        // which interpreter ran.
        EXPECT_EQ(where(out), row.expected) << ran.body.value(QStringLiteral("stderr")).toString().toStdString();
        EXPECT_EQ(out.contains(resources() + QStringLiteral("/site-packages/numpy")), row.numpyFromBundle) << out.toStdString();

        // A streaming run that reads input (typed before it asks).
        const auto started = helper.post(QStringLiteral("v1/python/run/start"),
                                         {{QStringLiteral("projectPath"), project},
                                          {QStringLiteral("code"), QStringLiteral("name = input('Name? ')\n") + whereCode},
                                          {QStringLiteral("customInterpreterPath"), row.customInterpreterPath},
                                          {QStringLiteral("requestID"), QStringLiteral("I-") + QLatin1String(row.name)}});
        const QString runID = started.body.value(QStringLiteral("runID")).toString();
        ASSERT_FALSE(runID.isEmpty()) << started.body.value(QStringLiteral("stderr")).toString().toStdString();
        // Input travels as base64, and the newline is needed because input() returns only at the
        // end of a line. The program may not have reached its question yet.
        helper.post(QStringLiteral("v1/python/run/input"),
                    {{QStringLiteral("runID"), runID}, {QStringLiteral("input"), QString::fromLatin1(QByteArray("Ada\n").toBase64())}});
        QByteArray streamed;
        qint64 cursor = 0;
        // A limit on the reads, so a program that never ends cannot hang the test: 100 reads of at
        // most 400 milliseconds each ask for some 40 seconds of waiting.
        for (int reads = 0; reads < 100; ++reads) {
            const auto read = helper.post(QStringLiteral("v1/python/run/read"), {{QStringLiteral("runID"), runID},
                                                                                 {QStringLiteral("stdoutCursor"), cursor},
                                                                                 {QStringLiteral("waitMilliseconds"), 400}});
            streamed += QByteArray::fromBase64(read.body.value(QStringLiteral("stdout")).toString().toLatin1());
            // The returned position goes into the next read, so each answer brings only new
            // output. The loop ends after the output has been added, which keeps the part that
            // arrives with the final "not running".
            cursor = read.body.value(QStringLiteral("stdoutCursor")).toInteger();
            if (!read.body.value(QStringLiteral("running")).toBool())
                break;
        }
        helper.post(QStringLiteral("v1/python/run/close"), {{QStringLiteral("runID"), runID}});
        // The prompt ends without a newline, so the line reads "Name? WHERE …"; where() looks past
        // the prompt.
        EXPECT_EQ(where(QString::fromUtf8(streamed)), row.expected);

        // The test road.
        QFile::remove(project + QStringLiteral("/where-test.txt"));
        const auto tested = helper.client().runs().runProjectTask(QStringLiteral("test"), QUrl::fromLocalFile(project), {}, false, custom);
        ASSERT_TRUE(tested.has_value());
        QFile written(project + QStringLiteral("/where-test.txt"));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << tested->stdoutText.toStdString() << tested->stderrText.toStdString();
        EXPECT_EQ(QString::fromUtf8(written.readAll()), row.expected);

        // The environment the dependency check and the console read.
        const auto environment = helper.client().environment().projectEnvironment(QUrl::fromLocalFile(project), false, custom);
        ASSERT_TRUE(environment.has_value());
        // The part before the first space is the executable: "/usr/bin/python3.11 /usr" gives
        // "/usr/bin/python3.11". This holds only while the paths contain no spaces.
        EXPECT_EQ(environment->pythonExecutable, row.expected.section(u' ', 0, 0));
        EXPECT_EQ(environment->bundledRuntime.value_or(false), row.numpyFromBundle);
        EXPECT_EQ(environment->sitePackagesPath.has_value(), true);
    }
}

// Each case must fail with its own message and without running the code. An error alone would not
// be enough, as the program could still have run under another Python.
TEST_F(HelperInterpreterChoiceTest, AnEmbeddedChoiceWithoutItsRuntimeIsRefusedNotRunElsewhere)
{
    struct Case {
        const char *name;
        // Raw JSON, so that a case can leave fields out or send a mode that does not exist.
        QJsonObject choice;
        QString says;
    };
    const QList<Case> cases{
        {"no runtime", {{QStringLiteral("interpreterMode"), QStringLiteral("embedded")}},
         QStringLiteral("Quelbo did not say where its bundled Python runtime is.")},
        {"missing home",
         {{QStringLiteral("interpreterMode"), QStringLiteral("embedded")},
          {QStringLiteral("bundledRuntime"),
           QJsonObject{{QStringLiteral("pythonExecutable"), systemPython}, {QStringLiteral("home"), QStringLiteral("/nowhere/stdlib")}}}},
         QStringLiteral("The bundled Python runtime was not found at /nowhere/stdlib")},
        {"unknown mode", {{QStringLiteral("interpreterMode"), QStringLiteral("conda")}},
         QStringLiteral("Quelbo Helper does not know the interpreter mode “conda”.")},
        {"custom without a path", {{QStringLiteral("interpreterMode"), QStringLiteral("custom")}},
         QStringLiteral("Custom interpreter is not configured")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The choice's fields sit at the top level of the request, beside the project path and the
        // code.
        QJsonObject body = c.choice;
        body.insert(QStringLiteral("projectPath"), project);
        body.insert(QStringLiteral("code"), whereCode);
        const auto reply = helper.post(QStringLiteral("v1/python/run"), body);
        EXPECT_FALSE(reply.body.value(QStringLiteral("ok")).toBool());
        EXPECT_TRUE(reply.body.value(QStringLiteral("stderr")).toString().contains(c.says))
            << reply.body.value(QStringLiteral("stderr")).toString().toStdString();
        // The code prints WHERE as soon as it runs, so its absence shows that no other interpreter
        // stepped in.
        EXPECT_FALSE(reply.body.value(QStringLiteral("stdout")).toString().contains(QStringLiteral("WHERE")));
    }
}

// Made again in place, as a user does in a terminal: same path, same link
// target, other packages. The Helper reads the new venv's packages at once.
TEST_F(HelperInterpreterChoiceTest, AVenvMadeAgainInPlaceIsReadAgain)
{
    const QString venv = project + QStringLiteral("/.venv");
    const QUrl url = QUrl::fromLocalFile(project);
    helper.client().setProjectInterpreter(project, QuelboHelperWire::InterpreterChoice{QStringLiteral("helperVirtualEnvironment"), std::nullopt});
    // Asks the Helper afresh at each call. On an error the failure is recorded and the list is
    // empty, because a function that returns a value cannot use ASSERT.
    const auto names = [&]() -> QStringList {
        const auto environment = helper.client().environment().projectEnvironment(url, false, std::nullopt);
        EXPECT_TRUE(environment.has_value());
        return environment ? environment->installedPackages.value_or(QStringList{}) : QStringList{};
    };
    // Without pip and without the system's packages, the venv has no numpy to list.
    ASSERT_EQ(runProgram(systemPython, {QStringLiteral("-m"), QStringLiteral("venv"), QStringLiteral("--without-pip"), venv}), 0);
    EXPECT_FALSE(names().contains(QStringLiteral("numpy")));

    ASSERT_TRUE(QDir(venv).removeRecursively());
    // Only --system-site-packages is new, and it makes the system's numpy visible. An answer
    // remembered by the venv's path or its link target would still lack numpy at the check below.
    ASSERT_EQ(runProgram(systemPython, {QStringLiteral("-m"), QStringLiteral("venv"), QStringLiteral("--without-pip"),
                                        QStringLiteral("--system-site-packages"), venv}),
              0);
    EXPECT_TRUE(names().contains(QStringLiteral("numpy")));
}

} // namespace
