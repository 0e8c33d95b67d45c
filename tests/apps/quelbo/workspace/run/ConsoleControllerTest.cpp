// The Python Console, end to end through the real stand-in Helper.
#include "ExecutionFixture.h"

#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "apps/quelbo/workspace/model/QuelboTerminalsModel.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "libs/platform/QuelboProjectTrust.h"

#include <QRegularExpression>
#include <QTest>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Adds two shortcuts for reading the console's published state to the execution fixture. The tests
// act through the console controller but judge by what the terminals model shows. Console results
// arrive asynchronously, so they poll with spinUntil before asserting; a check without a poll
// means the effect must be in place when the call returns.
class ConsoleControllerTest : public ExecutionTest {
protected:
    // Looks the state up again at each call, so a polling lambda that calls this sees the present
    // state.
    const QuelboTerminalModeState &console() { return workspaceParts(*model).terminalsModel.state(QuelboResultsSurface::console); }
    // Returns a copy of the first row with that name, so the caller's value does not depend on the
    // list staying as it is. An unlisted name gives nullopt, which the polls use as "not there
    // yet".
    std::optional<QuelboConsoleVariable> variable(const QString &name)
    {
        for (const auto &row : console().variables) {
            if (row.name == name)
                return row;
        }
        return std::nullopt;
    }
};

TEST_F(ConsoleControllerTest, RunInPythonConsoleShowsAndEditsAVariable)
{
    write("defs.py", "x = 1\nprint('defined')\n");
    // Trust is recorded before the project opens; otherwise the run below would stop at the folder
    // trust question.
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    auto &consoleController = open(true).console();
    workspaceParts(*model).editorTabs.openFile(url("defs.py"));
    // The run takes whichever file is selected, so the selection has to arrive first.
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == url("defs.py"); }));

    consoleController.runSelectedFileInConsole();
    // The variable may be listed while the run is still marked as going on, so both conditions are
    // awaited before value and status are compared.
    ASSERT_TRUE(spinUntil([&] { return variable("x").has_value() && !console().executionRunning; }))
        << workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::console).toStdString() << "\n"
        << console().variablesStatus.toStdString();
    EXPECT_EQ(variable("x")->value, QStringLiteral("1"));
    EXPECT_EQ(console().variablesStatus, QStringLiteral("1 variable in defs.py"));
    const QString transcript = workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::console);
    EXPECT_TRUE(transcript.contains(QStringLiteral("defined")));
    // The program's own output belongs in the transcript, but text holding either of these
    // internal names does not.
    EXPECT_FALSE(transcript.contains(QStringLiteral("__QUELBO")));
    EXPECT_FALSE(transcript.contains(QStringLiteral("__quelbo_run")));

    // The new value is an expression evaluated in the console: x is 1, so "x + 1" makes it 2. The
    // "Updating" status is checked without a poll, so it must be set before the call returns.
    consoleController.setConsoleVariable(*variable("x"), QStringLiteral("x + 1"));
    EXPECT_EQ(console().variablesStatus, QStringLiteral("Updating x\u2026"));
    ASSERT_TRUE(spinUntil([&] { return variable("x") && variable("x")->value == QStringLiteral("2"); }))
        << workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::console).toStdString();

    consoleController.stopPythonConsole();
    // Nothing is polled after the stop: the session, the closing transcript line and the status
    // must all be settled when stopPythonConsole returns.
    EXPECT_FALSE(workspaceParts(*model).terminalsModel.session(QuelboResultsSurface::console).has_value());
    EXPECT_TRUE(workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::console).endsWith(QStringLiteral("Python Console stopped.\n")));
    EXPECT_EQ(console().variablesStatus, QStringLiteral("Start a new Python Console to inspect variables."));
    EXPECT_TRUE(workspaceParts(*model).terminalsModel.openSessionIDs().isEmpty());
}

TEST_F(ConsoleControllerTest, PythonConsoleShowsOnlyTheInterpretersPrompt)
{
    // A prompt the user exported must not reach the console either.
    const QByteArray previous = qgetenv("PS1");
    // Set before the project opens, so that what the console starts can inherit it.
    qputenv("PS1", "leftover-prompt$ ");
    // This test writes no file, so it makes the project folder itself before recording trust for
    // it.
    QDir().mkpath(projectPath);
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    auto &consoleController = open(true).console();
    // Showing the surface is what starts the console here; no run is requested.
    workspaceParts(*model).layoutModel.showResultsSurface(QuelboResultsSurface::console);
    const auto transcript = [&] { return workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::console); };
    ASSERT_TRUE(spinUntil([&] { return console().bootstrapReady && transcript().contains(QStringLiteral(">>> ")); }))
        << transcript().toStdString();
    // A null value means PS1 was unset, while an empty one means it was set to nothing; each is
    // put back as it was.
    if (previous.isNull())
        qunsetenv("PS1");
    else
        qputenv("PS1", previous);
    // The start's header line naming the console's interpreter (not the
    // shell it was typed into: a new project runs the bundled runtime), then
    // the interpreter's own prompt and nothing else.
    const QString text = transcript();
    // The first newline divides the header from the rest, and each part is checked by itself.
    const qsizetype headerEnd = text.indexOf(u'\n');
    ASSERT_GE(headerEnd, 0);
    const QString header = text.left(headerEnd);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Python 3[.0-9]* \\(Embedded runtime\\) \u00B7 "))
                    .match(header)
                    .hasMatch())
        << text.toStdString();
    EXPECT_TRUE(header.endsWith(QStringLiteral(" \u00B7 ") + projectPath)) << text.toStdString();
    // Trimming drops the space after the prompt and any blank lines around it. Since the rest must
    // equal ">>>" exactly, an extra line or a shell prompt such as the exported one fails the
    // test.
    EXPECT_EQ(text.mid(headerEnd + 1).trimmed(), QStringLiteral(">>>")) << text.toStdString();
    consoleController.stopPythonConsole();
}

TEST_F(ConsoleControllerTest, AnUntrustedFoldersConsoleRunsNothingUntilTheUserTrustsIt)
{
    // A folder whose base64 and json would run as soon as the console's
    // bootstrap or "Refresh variables" imported them.
    const QString marker = helper.home.path() + QStringLiteral("/imported.txt");
    // Each module shadows one of the standard library's and appends its own name to the marker
    // file when imported. The marker existing at all therefore shows that the folder's code ran.
    for (const char *name : {"base64.py", "json.py", "inspect.py", "readline.py"})
        write(QString::fromLatin1(name), "open(" + ("'" + marker + "'").toUtf8() + ", 'a').write('" + name + "\\n')\n");
    write("defs.py", "x = 1\n");
    auto &consoleController = open(true).console();
    const auto transcript = [&] { return workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::console); };
    const auto &packages = model.session->services().packages();

    // As a restored window or a console link shows it.
    workspaceParts(*model).layoutModel.showResultsSurface(QuelboResultsSurface::console);
    ASSERT_TRUE(spinUntil([&] { return console().inputRefusal == QuelboConsoleController::untrustedFolderMessage(); }))
        << transcript().toStdString();
    EXPECT_EQ(console().variablesStatus, QuelboConsoleController::untrustedFolderMessage());
    // No shell stands in for the console: there is nothing to type at.
    EXPECT_FALSE(workspaceParts(*model).terminalsModel.session(QuelboResultsSurface::console).has_value());
    // Showing the console is enough to raise the question; no run has been requested yet.
    EXPECT_TRUE(packages.state().folderTrustAsked);
    EXPECT_EQ(QuelboPackagesController::folderTrustQuestion(projectPath),
              QStringLiteral("Trust the folder \u201Cproject\u201D? Quelbo will run its code in the Python Console, "
                             "with the packages the folder brings along."));
    workspaceParts(*model).editorTabs.openFile(url("defs.py"));
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == url("defs.py"); }));
    // With the question still unanswered, neither a run nor a refresh may start the console or
    // replace the refusal in the status.
    consoleController.runSelectedFileInConsole();
    consoleController.refreshConsoleVariables();
    EXPECT_EQ(console().variablesStatus, QuelboConsoleController::untrustedFolderMessage());
    EXPECT_FALSE(console().bootstrapReady);
    EXPECT_FALSE(QFileInfo::exists(marker));

    // Trusted: the console starts, isolated from the folder's modules.
    model.session->services().packages().answerFolderTrust(true);
    // The answer alone starts the console; the surface is not shown again. The run waits until the
    // bootstrap is ready.
    ASSERT_TRUE(spinUntil([&] { return console().bootstrapReady; })) << transcript().toStdString();
    consoleController.runSelectedFileInConsole();
    ASSERT_TRUE(spinUntil([&] { return variable("x").has_value() && !console().executionRunning; })) << transcript().toStdString();
    consoleController.refreshConsoleVariables();
    // The count is accepted with or without the file name.
    ASSERT_TRUE(spinUntil([&] { return console().variablesStatus == QStringLiteral("1 variable in defs.py")
                                       || console().variablesStatus == QStringLiteral("1 variable"); }))
        << console().variablesStatus.toStdString();
    // Checked after bootstrap, run and refresh, so an import from the folder during one of them
    // would have left the marker.
    EXPECT_FALSE(QFileInfo::exists(marker));
    consoleController.stopPythonConsole();
}

// Run File in Python Console asks the trust question in a folder not yet
// trusted; Trust lets that very run go on, Don't Trust drops it.
TEST_F(ConsoleControllerTest, TheRunThatAskedTheTrustQuestionGoesOnAfterTrust)
{
    write("defs.py", "answer = 42\nprint('ran defs')\n");
    auto &consoleController = open(true).console();
    auto &packages = model.session->services().packages();
    const auto transcript = [&] { return workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::console); };
    workspaceParts(*model).editorTabs.openFile(url("defs.py"));
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == url("defs.py"); }));

    consoleController.runSelectedFileInConsole();
    // Not polled: the question must be up when the run call returns.
    ASSERT_TRUE(packages.state().folderTrustAsked);
    packages.answerFolderTrust(false);
    EXPECT_FALSE(QuelboProjectTrust::isTrusted(projectPath));
    // That something does not happen cannot be polled for, so the event loop runs for a fixed time
    // in which a run that was wrongly kept could print.
    QTest::qWait(300);
    EXPECT_FALSE(transcript().contains(QStringLiteral("ran defs")));

    consoleController.runSelectedFileInConsole();
    ASSERT_TRUE(spinUntil([&] { return packages.state().folderTrustAsked; }));
    packages.answerFolderTrust(true);
    // No second Run: the one that asked runs.
    ASSERT_TRUE(spinUntil([&] { return variable("answer").has_value() && !console().executionRunning; }, 60000))
        << transcript().toStdString() << "\n" << console().variablesStatus.toStdString();
    EXPECT_EQ(variable("answer")->value, QStringLiteral("42"));
    // Exactly one: if the run dropped by the first answer were replayed along with the second, the
    // count would be 2.
    EXPECT_EQ(transcript().count(QStringLiteral("ran defs")), 1) << transcript().toStdString();
    consoleController.stopPythonConsole();
}

} // namespace
