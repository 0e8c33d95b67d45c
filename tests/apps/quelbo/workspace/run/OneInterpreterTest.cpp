// One interpreter per project: every road of the window (runs with and
// without input, tests, the debugger, the Python Console, the dependency
// check) runs, or names, the interpreter the project's record chose, with
// the Helper running and without it. Real interpreters throughout: the
// bundled runtime, a venv made with python3.11 -m venv, and the system's
// python3.11 as the custom one.
#include "ExecutionFixture.h"

#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "apps/quelbo/workspace/model/QuelboTerminalsModel.h"
#include "apps/quelbo/workspace/run/QuelboConsoleController.h"
#include "apps/quelbo/workspace/run/QuelboDebugController.h"
#include "apps/quelbo/workspace/run/QuelboToolRunController.h"
#include "apps/quelbo/workspace/run/QuelboVisualDebugSession.h"
#include "libs/platform/QuelboProjectTrust.h"
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

const QString systemPython = QStringLiteral("/usr/bin/python3.11");
const QByteArray whereCode = "import sys\nprint('WHERE', sys.executable, sys.prefix)\n";

// "<executable> <prefix>" from the first WHERE line of a text.
QString where(const QString &text)
{
    // Only a whole line: the console's output may stop mid-line for a moment.
    const qsizetype at = text.indexOf(QStringLiteral("WHERE "));
    const qsizetype end = at < 0 ? -1 : text.indexOf(u'\n', at);
    if (end < 0)
        return {};
    return text.mid(at + 6, end - at - 6).remove(u'\r').trimmed();
}

class OneInterpreterTest : public ExecutionTest {
protected:
    void SetUp() override
    {
        ExecutionTest::SetUp();
        write("where.py", whereCode);
        write("ask.py", "name = input('Name? ')\n" + whereCode);
        write("tests/test_where.py", "import sys\n\ndef test_where():\n"
                                     "    open('where-test.txt', 'w').write(sys.executable + ' ' + sys.prefix)\n");
        ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
        bundled = systemPython + u' ' + qEnvironmentVariable("QUELBO_RESOURCES") + QStringLiteral("/python-stdlib");
        venv = projectPath + QStringLiteral("/.venv");
        // The venv sees the system's packages, so pytest is in it.
        ASSERT_EQ(runProgram(systemPython, {QStringLiteral("-m"), QStringLiteral("venv"), QStringLiteral("--system-site-packages"), venv}), 0);
    }

    void TearDown() override
    {
        QuelboEmbeddedPython::shared().setHelperBridge(QuelboRunHelperBridge{});
        ExecutionTest::TearDown();
    }

    // The window with its runs' road to the Helper over the test's client,
    // as the application's runs reach its one client.
    QuelboRunController &openWindow(bool withHelper)
    {
        auto &execution = open(withHelper);
        QuelboEmbeddedPython::shared().setHelperBridge(
            QuelboEmbeddedPython::helperBridge(withHelper ? TestHelperClients::standIn() : TestHelperClients::offline()));
        return execution;
    }

    // The project record chooses; the window reads it from there.
    void choose(QuelboInterpreterMode mode)
    {
        chooseInterpreter(mode, mode == QuelboInterpreterMode::custom ? std::optional(systemPython) : std::nullopt);
        model.session->execution().refreshPackages();
        ASSERT_TRUE(spinUntil([&] {
            const auto &snapshot = model->helper().projectNeedSnapshot;
            return snapshot && snapshot->configuredInterpreterMode == mode
                   && snapshot->helperAvailable == model->helper().helperAvailable;
        }));
    }

    void select(const QString &relative)
    {
        workspaceParts(*model).editorTabs.openFile(url(relative));
        ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == url(relative); }));
    }

    bool runFinished() const { return !model->run().isRunning && model->run().lastRunDuration.has_value(); }

    // The interpreter a run of the selected file reports, or the refusal.
    QString runRoad(QuelboRunController &execution, const QString &file, bool answers)
    {
        select(file);
        execution.runCurrentFile();
        if (answers) {
            if (!spinUntil([&] { return model->run().runInputPrompt.has_value() || runFinished() || !model->run().isRunning; }))
                return QStringLiteral("(no prompt)");
            if (model->run().runInputPrompt) {
                execution.setRunInput(QStringLiteral("Ada"));
                execution.submitRunInput();
            }
        }
        spinUntil([&] { return runFinished() || !model->run().isRunning; });
        spinUntil([&] { return runFinished(); }, 20000);
        const QString said = where(model->run().output);
        return said.isEmpty() ? QStringLiteral("refused: ") + model->run().output.trimmed() : said;
    }

    QString testRoad(QuelboRunController &execution)
    {
        QFile::remove(file("where-test.txt"));
        execution.tools().runAllTests();
        spinUntil([&] { return !model->results().testsRunning; }, 120000);
        const QString written = QString::fromUtf8(read("where-test.txt"));
        return written.isEmpty() ? QStringLiteral("refused: ") + model->results().testOutput.trimmed() : written;
    }

    QString debugRoad(QuelboRunController &execution)
    {
        select(QStringLiteral("where.py"));
        const qsizetype before = workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug).size();
        execution.debugging().startDebugging();
        const auto transcript = [&] {
            return workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::debug).mid(before) + u'\n'
                   + static_cast<QuelboVisualDebugSession &>(workspaceParts(*model).debugger).consoleOutput();
        };
        auto &debugger = static_cast<QuelboVisualDebugSession &>(workspaceParts(*model).debugger);
        spinUntil([&] { return debugger.state().kind == QuelboDebugSessionModel::State::Kind::finished; }, 60000);
        const QString said = where(transcript());
        return said.isEmpty() ? QStringLiteral("refused: ") + transcript().trimmed() : said;
    }

    QString consoleRoad(QuelboRunController &execution)
    {
        select(QStringLiteral("where.py"));
        // Only what this road writes: the surface keeps earlier consoles' text.
        const qsizetype before = workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::console).size();
        execution.console().runSelectedFileInConsole();
        const auto transcript = [&] { return workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::console).mid(before); };
        spinUntil([&] { return !where(transcript()).isEmpty(); }, 60000);
        const QString said = where(transcript());
        return said.isEmpty() ? QStringLiteral("refused: ") + transcript().trimmed() : said;
    }

    // What the dependency check reads packages from, in the same words.
    QString dependencyCheckRoad() const
    {
        const auto &snapshot = *model->helper().projectNeedSnapshot;
        if (snapshot.interpreterMode == QuelboInterpreterMode::embedded)
            return bundled;
        if (snapshot.interpreterPath == venv + QStringLiteral("/bin/python"))
            return snapshot.interpreterPath + u' ' + venv;
        return snapshot.interpreterPath + QStringLiteral(" /usr");
    }

    QString bundled;
    QString venv;
};

TEST_F(OneInterpreterTest, EveryRoadRunsTheChosenInterpreterWithTheHelper)
{
    makeDebugger = QuelboVisualDebugSession::factory(TestHelperClients::standIn());
    struct Row {
        const char *name;
        QuelboInterpreterMode mode;
        QString expected;
    };
    const QList<Row> rows{
        // The .venv is there all along: Embedded runs the bundled runtime anyway.
        {"embedded", QuelboInterpreterMode::embedded, bundled},
        {".venv", QuelboInterpreterMode::helperVirtualEnvironment, venv + QStringLiteral("/bin/python ") + venv},
        {"custom", QuelboInterpreterMode::custom, systemPython + QStringLiteral(" /usr")},
        // Switched back: the .venv stays, and is not what runs.
        {"embedded again", QuelboInterpreterMode::embedded, bundled},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A window of its own, as after a restart: nothing of the row before
        // (a console, a debug session) is left to answer.
        model.reset();
        auto &execution = openWindow(true);
        choose(row.mode);
        EXPECT_EQ(runRoad(execution, QStringLiteral("where.py"), false).toStdString(), row.expected.toStdString()) << "run";
        EXPECT_EQ(runRoad(execution, QStringLiteral("ask.py"), true).toStdString(), row.expected.toStdString()) << "run with input()";
        EXPECT_EQ(testRoad(execution).toStdString(), row.expected.toStdString()) << "tests";
        EXPECT_EQ(debugRoad(execution).toStdString(), row.expected.toStdString()) << "debug";
        EXPECT_EQ(consoleRoad(execution).toStdString(), row.expected.toStdString()) << "console";
        const auto &snapshot = *model->helper().projectNeedSnapshot;
        EXPECT_EQ(dependencyCheckRoad().toStdString(), row.expected.toStdString())
            << "dependency check: " << quelboInterpreterModeRaw(snapshot.interpreterMode).toStdString() << " "
            << snapshot.interpreterPath.toStdString() << " helper " << snapshot.helperAvailable;
    }
}

TEST_F(OneInterpreterTest, WithoutTheHelperEmbeddedStillRunsTheBundledRuntimeAndTheOthersSayWhatTheyNeed)
{
    auto &execution = openWindow(false);
    choose(QuelboInterpreterMode::embedded);
    EXPECT_EQ(runRoad(execution, QStringLiteral("where.py"), false).toStdString(), bundled.toStdString());
    EXPECT_EQ(runRoad(execution, QStringLiteral("ask.py"), true).toStdString(), bundled.toStdString());
    // Tests run in the bundled runtime, or are refused; never elsewhere.
    const QString tests = testRoad(execution);
    EXPECT_TRUE(tests == bundled || tests.startsWith(QStringLiteral("refused: "))) << tests.toStdString();
    EXPECT_EQ(dependencyCheckRoad().toStdString(), bundled.toStdString());

    // A .venv or a custom interpreter needs the Helper: nothing else stands in.
    for (const auto mode : {QuelboInterpreterMode::helperVirtualEnvironment, QuelboInterpreterMode::custom}) {
        SCOPED_TRACE(quelboInterpreterModeRaw(mode).toStdString());
        choose(mode);
        const QString run = runRoad(execution, QStringLiteral("where.py"), false);
        EXPECT_TRUE(run.startsWith(QStringLiteral("refused: "))) << run.toStdString();
        EXPECT_TRUE(run.contains(QStringLiteral("Quelbo Helper"))) << run.toStdString();
    }
}

} // namespace
