// The Terminal and Python Console surfaces over a real window model and the
// real stand-in Helper: a bash prompt typed into from the keyboard, with its
// history and Ctrl+C, and the console's header and variables.
#include "tests/apps/quelbo/workspace/run/ExecutionFixture.h"

#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/dock/QuelboConsoleVariablesView.h"
#include "apps/quelbo/workspace/dock/QuelboDockButton.h"
#include "apps/quelbo/workspace/dock/QuelboInteractiveTerminalView.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/model/QuelboConsoleVariablesListModel.h"
#include "apps/quelbo/workspace/dock/QuelboDockSurfaces.h"
#include "apps/quelbo/workspace/dock/QuelboTerminalSurface.h"
#include "apps/quelbo/workspace/dock/QuelboTerminalTextView.h"
#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "apps/quelbo/workspace/run/QuelboConsoleController.h"
#include "libs/platform/QuelboProjectTrust.h"

#include <QApplication>
#include <QTest>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

class TerminalSurfaceTest : public ExecutionTest {
protected:
    QString shown(QuelboTerminalSurface &surface) const
    {
        surface.terminal()->refresh();
        return surface.terminal()->textView()->toPlainText();
    }
    // The shown text's lines after the last one holding `marker`.
    static qsizetype count(const QString &text, const QString &part) { return text.count(part); }
};

} // namespace

TEST_F(TerminalSurfaceTest, BashPromptWithHistoryAndInterrupt)
{
    auto &execution = open(true);
    workspaceParts(*model).layoutModel.showResultsSurface(QuelboResultsSurface::terminal);
    QuelboTerminalSurface surface(QuelboDockSurfaceModels::terminal(model), QuelboResultsSurface::terminal, 420);
    surface.resize(900, 300);
    surface.show();
    QApplication::setActiveWindow(&surface);
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).terminalsModel.session(QuelboResultsSurface::terminal).has_value(); }));
    auto *text = surface.terminal()->textView();
    QTRY_VERIFY_WITH_TIMEOUT(text->hasFocus(), 10000);

    // Its size, measured on the text's viewport, reaches the session once
    // the layout settles, and follows a resize.
    const auto measured = [text] {
        const QFontMetricsF metrics(text->font());
        return QuelboInteractiveTerminalView::terminalSize(text->viewport()->width(), text->viewport()->height(),
                                                          metrics.horizontalAdvance(u'M'),
                                                          metrics.ascent() + metrics.descent() + metrics.leading());
    };
    const auto sessionColumns = [&] { return workspaceParts(*model).terminalsModel.state(QuelboResultsSurface::terminal).size.columns; };
    QTRY_VERIFY_WITH_TIMEOUT(surface.terminal()->lastSentSize() == measured(), 10000);
    EXPECT_GT(surface.terminal()->lastSentSize().columns, 60);
    QTRY_COMPARE_WITH_TIMEOUT(sessionColumns(), std::clamp(surface.terminal()->lastSentSize().columns, 20, 400), 10000);
    surface.resize(700, 300);
    QTRY_VERIFY_WITH_TIMEOUT(surface.terminal()->lastSentSize() == measured(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(sessionColumns(), std::clamp(surface.terminal()->lastSentSize().columns, 20, 400), 10000);
    EXPECT_EQ(surface.terminal()->transcript().columns(), sessionColumns());

    QTest::keyClicks(text, "echo typed-$((40+2))");
    QTest::keyClick(text, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return count(shown(surface), "\ntyped-42") >= 1; })) << shown(surface).toStdString();
    // Up recalls the last command from the shell's history.
    QTest::keyClick(text, Qt::Key_Up);
    QTest::keyClick(text, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return count(shown(surface), "\ntyped-42") >= 2; })) << shown(surface).toStdString();

    // Ctrl+C interrupts a long sleep; the shell answers the next command.
    QTest::keyClicks(text, "sleep 100");
    QTest::keyClick(text, Qt::Key_Return);
    // The echoed command may wrap at the terminal's width after a long prompt.
    ASSERT_TRUE(spinUntil([&] { return shown(surface).remove(QLatin1Char('\n')).contains("sleep 100"); }))
        << shown(surface).toStdString();
    QTest::qWait(300);
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClicks(text, "echo after-$((6*7))");
    QTest::keyClick(text, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return shown(surface).contains("\nafter-42"); }, 20000)) << shown(surface).toStdString();
    // The view never wrote into its own text: what shows is the session's output.
    EXPECT_EQ(surface.terminal()->transcript().text(), text->toPlainText());
    execution.terminalSessions().stopTerminalSession(QuelboResultsSurface::terminal);
}

TEST_F(TerminalSurfaceTest, ConsoleHeaderAndVariables)
{
    write("job.py", "answer = 42\nname = 'Ada'\ndef greet():\n    return name\n");
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    auto &execution = open(true);
    workspaceParts(*model).editorTabs.openFile(url("job.py"));
    QuelboTerminalSurface surface(QuelboDockSurfaceModels::terminal(model), QuelboResultsSurface::console, 420);
    surface.resize(1000, 320);
    surface.show();
    surface.refreshNow();
    EXPECT_EQ(surface.headerStateText(), QString::fromUtf8("Not loaded \u2014 press Run"));
    EXPECT_EQ(surface.headerTargetText(), "job.py");
    // The body of 1,000 points: the panel 420 wide, the terminal the rest but the gutter.
    EXPECT_EQ(surface.variables()->width(), 420);
    EXPECT_EQ(surface.terminal()->width(), 572);

    execution.console().runSelectedFileInConsole();
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).terminalsModel.state(QuelboResultsSurface::console).loadedFileURL.has_value(); }))
        << workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::console).toStdString();
    ASSERT_TRUE(spinUntil([&] {
        return !workspaceParts(*model).terminalsModel.state(QuelboResultsSurface::console).variables.isEmpty()
               && !workspaceParts(*model).terminalsModel.state(QuelboResultsSurface::console).executionRunning;
    })) << workspaceParts(*model).terminalsModel.state(QuelboResultsSurface::console).variablesStatus.toStdString();
    surface.refreshNow();
    EXPECT_EQ(surface.headerStateText(), "Loaded: job.py");
    auto *variables = surface.variables();
    variables->refreshNow();
    EXPECT_EQ(variables->shownRowIDs(), (QStringList{"global:answer", "global:name"}));
    // The count is of the rows listed.
    EXPECT_EQ(variables->statusLabel()->text(), "2 of 3 variables in job.py");
    variables->setFilter(QuelboConsoleVariablesView::VariableFilter::functions);
    EXPECT_EQ(variables->shownRowIDs(), QStringList{"global:greet"});
    EXPECT_EQ(variables->statusLabel()->text(), "1 of 3 variables in job.py");
    variables->setFilter(QuelboConsoleVariablesView::VariableFilter::all);
    EXPECT_EQ(variables->statusLabel()->text(), "3 variables in job.py");

    // Editing a global sends the expression; the console lists the new value.
    variables->setFilter(QuelboConsoleVariablesView::VariableFilter::values);
    const QuelboTerminalModeState &state = workspaceParts(*model).terminalsModel.state(QuelboResultsSurface::console);
    const auto answer = *std::find_if(state.variables.begin(), state.variables.end(),
                                      [](const QuelboConsoleVariable &v) { return v.name == "answer"; });
    variables->beginEditing(answer);
    ASSERT_EQ(variables->editingVariableID(), std::optional<QString>("global:answer"));
    variables->setEditedExpression("   ");
    variables->commitEditing(answer);
    EXPECT_TRUE(variables->editingVariableID()) << "a blank expression is ignored";
    variables->setEditedExpression(" 6 * 7 + 1 ");
    variables->commitEditing(answer);
    EXPECT_FALSE(variables->editingVariableID());
    ASSERT_TRUE(spinUntil([&] {
        const auto &list = workspaceParts(*model).terminalsModel.state(QuelboResultsSurface::console).variables;
        return std::any_of(list.begin(), list.end(), [](const QuelboConsoleVariable &v) { return v.name == "answer" && v.value == "43"; });
    })) << workspaceParts(*model).terminalsModel.state(QuelboResultsSurface::console).variablesStatus.toStdString();

    // From the keyboard: Return on a global opens its editor with the value, Escape leaves it.
    QuelboThemedListView *list = variables->list();
    EXPECT_EQ(list->accessibleName(), "Console variables");
    // The panel lists the new value on its next repaint, a turn after the model has it.
    ASSERT_TRUE(spinUntil([&] {
        const auto row = variables->rows()->rowOf("global:answer");
        return row && variables->rows()->rowAt(*row).value == "43";
    }));
    list->setCurrentRow(*variables->rows()->rowOf("global:answer"));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(variables->editingVariableID(), std::optional<QString>("global:answer"));
    ASSERT_NE(variables->editor(), nullptr);
    EXPECT_EQ(variables->editor()->text(), "43");
    QTest::keyClick(variables->editor(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !variables->editingVariableID(); }));
    // Return in the editor sets the typed expression.
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_NE(variables->editor(), nullptr);
    variables->editor()->selectAll();
    QTest::keyClicks(variables->editor(), "answer + 1");
    QTest::keyClick(variables->editor(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] {
        const auto &list = workspaceParts(*model).terminalsModel.state(QuelboResultsSurface::console).variables;
        return std::any_of(list.begin(), list.end(), [](const QuelboConsoleVariable &v) { return v.name == "answer" && v.value == "44"; });
    })) << workspaceParts(*model).terminalsModel.state(QuelboResultsSurface::console).variablesStatus.toStdString();
    EXPECT_FALSE(variables->editingVariableID());
    // The new value changed that row alone: it is still the current one.
    ASSERT_TRUE(spinUntil([&] { return variables->rows()->index(list->currentRow()).data(QuelboConsoleVariablesListModel::ValueRole) == "44"; }));
    EXPECT_EQ(variables->rows()->keyAt(list->currentRow()), "global:answer");
    execution.console().stopPythonConsole();
}

// Values whose text would not read back as them (a frame, an array, an object
// whose text cannot even be made) say so on their row and open no editor; an
// edit that fails is said beside its row. After each, the console still
// answers what is typed into it, and a refresh adds nothing to what it shows.
TEST_F(TerminalSurfaceTest, AnEditThatCannotBeMadeNeverLeavesTheConsoleDeaf)
{
    write("frames.py", "import numpy as np\nimport pandas as pd\n"
                       "class Loud:\n    def __repr__(self):\n        raise ValueError('no text')\n"
                       "df = pd.DataFrame({'a': [1, 2], 'b': [3, 4]})\narr = np.zeros((1000, 3))\nloud = Loud()\nanswer = 42\n");
    ASSERT_TRUE(QuelboProjectTrust::trust(projectPath).has_value());
    auto &execution = open(true);
    workspaceParts(*model).editorTabs.openFile(url("frames.py"));
    QuelboTerminalSurface surface(QuelboDockSurfaceModels::terminal(model), QuelboResultsSurface::console, 420);
    surface.resize(1000, 420);
    surface.show();
    const auto &state = [&]() -> const QuelboTerminalModeState & { return workspaceParts(*model).terminalsModel.state(QuelboResultsSurface::console); };
    execution.console().runSelectedFileInConsole();
    ASSERT_TRUE(spinUntil([&] { return state().loadedFileURL.has_value() && !state().executionRunning && !state().variables.isEmpty(); }, 30000))
        << workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::console).toStdString();
    auto *variables = surface.variables();
    variables->refreshNow();
    const auto variable = [&](const QString &name) {
        return *std::find_if(state().variables.begin(), state().variables.end(), [&](const QuelboConsoleVariable &v) { return v.name == name; });
    };
    const auto failureOf = [&](const QString &id) {
        const auto row = variables->rows()->rowOf(id);
        return row ? variables->rows()->index(*row).data(QuelboConsoleVariablesListModel::FailureRole).toString() : QString();
    };
    // Rows say what they hold without the whole text.
    EXPECT_EQ(QuelboConsoleVariablesListModel::kindText(variable("df")), QString::fromUtf8("global \u00b7 DataFrame \u00b7 2 \u00d7 2"));
    EXPECT_EQ(QuelboConsoleVariablesListModel::kindText(variable("arr")),
              QString::fromUtf8("global \u00b7 ndarray \u00b7 (1000, 3) float64"));
    auto *text = surface.terminal()->textView();
    int answered = 0;
    const auto consoleAnswers = [&] {
        const int asked = 7000 + answered++;
        QTest::keyClicks(text, QStringLiteral("%1+1").arg(asked));
        QTest::keyClick(text, Qt::Key_Return);
        return spinUntil([&] { return shown(surface).contains(QStringLiteral("\n%1\n").arg(asked + 1)); }, 20000);
    };
    for (const char *name : {"df", "arr", "loud"}) {
        SCOPED_TRACE(name);
        const QuelboConsoleVariable held = variable(QString::fromLatin1(name));
        EXPECT_FALSE(QuelboConsoleVariablesView::isEditable(held, false));
        variables->beginEditing(held);
        EXPECT_FALSE(variables->editingVariableID()) << "no editor for a value that would not read back";
        EXPECT_EQ(failureOf(held.id()), QuelboConsoleVariablesView::notEditableReason(held));
        ASSERT_TRUE(consoleAnswers()) << shown(surface).toStdString();
    }
    // An edit that raises is said beside its row; the value stays.
    variables->beginEditing(variable("answer"));
    ASSERT_TRUE(variables->editingVariableID());
    variables->setEditedExpression("1/0");
    variables->commitEditing(variable("answer"));
    ASSERT_TRUE(spinUntil([&] { return state().editFailure.has_value(); }, 20000)) << state().variablesStatus.toStdString();
    EXPECT_TRUE(state().editFailure->message.contains(QStringLiteral("ZeroDivisionError"))) << state().editFailure->message.toStdString();
    variables->refreshNow();
    EXPECT_TRUE(failureOf(QStringLiteral("global:answer")).contains(QStringLiteral("ZeroDivisionError")));
    EXPECT_EQ(variable("answer").value, QStringLiteral("42"));
    ASSERT_TRUE(consoleAnswers()) << shown(surface).toStdString();

    // A refresh leaves the transcript as it was: no second prompt.
    const QString before = shown(surface);
    const int listings = int(workspaceParts(*model).terminalsModel.state(QuelboResultsSurface::console).variables.size());
    execution.console().refreshConsoleVariables();
    ASSERT_TRUE(spinUntil([&] { return !state().suppressesCommandEcho && !state().swallowsPrompt; }, 20000));
    QTest::qWait(300);
    EXPECT_EQ(shown(surface), before);
    EXPECT_EQ(int(state().variables.size()), listings);
    ASSERT_TRUE(consoleAnswers()) << shown(surface).toStdString();
    execution.console().stopPythonConsole();
}

// In a folder not trusted the console does not start, and no shell stands
// in for it: what is typed there reaches no session at all (a Python line
// once reached bash). The reason and the Trust button stand where the user
// would type.
TEST_F(TerminalSurfaceTest, AConsoleThatDidNotStartTakesNoInput)
{
    write("job.py", "answer = 42\n");
    auto &execution = open(true);
    auto &packages = model.session->services().packages();
    // A Terminal of the same window, whose shell must not get the keys either.
    workspaceParts(*model).layoutModel.showResultsSurface(QuelboResultsSurface::terminal);
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).terminalsModel.session(QuelboResultsSurface::terminal).has_value(); }));
    QTest::qWait(500);  // its prompt
    workspaceParts(*model).layoutModel.showResultsSurface(QuelboResultsSurface::console);
    QuelboTerminalSurface surface(QuelboDockSurfaceModels::terminal(model), QuelboResultsSurface::console, 420);
    surface.resize(1000, 320);
    surface.show();
    QApplication::setActiveWindow(&surface);
    const auto &console = workspaceParts(*model).terminalsModel.state(QuelboResultsSurface::console);
    ASSERT_TRUE(spinUntil([&] { return !console.inputRefusal.isEmpty(); })) << console.output.toStdString();
    surface.refreshNow();

    auto *text = surface.terminal()->textView();
    EXPECT_FALSE(text->isEnabled());
    EXPECT_TRUE(surface.refusalLabel()->isVisible());
    EXPECT_EQ(surface.refusalLabel()->text(), QuelboConsoleController::untrustedFolderMessage());
    EXPECT_TRUE(surface.trustButton()->isVisible());
    EXPECT_EQ(surface.headerStateText(), QString::fromUtf8("Not started \u2014 folder not trusted"));

    const QSet<QString> sessionsBefore = workspaceParts(*model).terminalsModel.openSessionIDs();
    const QString terminalBefore = workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::terminal);
    text->setFocus();
    QTest::keyClicks(text, "print('typed', 6 * 7)");
    QTest::keyClick(text, Qt::Key_Return);
    surface.terminal()->textView()->onInput("print('sent', 6 * 7)\r");
    QTest::qWait(800);
    EXPECT_FALSE(workspaceParts(*model).terminalsModel.session(QuelboResultsSurface::console).has_value());
    EXPECT_EQ(workspaceParts(*model).terminalsModel.openSessionIDs(), sessionsBefore);
    EXPECT_EQ(workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::terminal), terminalBefore);
    EXPECT_FALSE(shown(surface).contains(QStringLiteral("bash"))) << shown(surface).toStdString();
    EXPECT_FALSE(shown(surface).contains(QStringLiteral("42"))) << shown(surface).toStdString();

    // Don't Trust leaves it so; the button asks again, and Trust starts it.
    packages.answerFolderTrust(false);
    ASSERT_FALSE(packages.state().folderTrustAsked);
    surface.trustButton()->setFocus();
    QTest::keyClick(surface.trustButton(), Qt::Key_Space);
    ASSERT_TRUE(packages.state().folderTrustAsked);
    packages.answerFolderTrust(true);
    ASSERT_TRUE(spinUntil([&] { return console.bootstrapReady; })) << console.output.toStdString();
    surface.refreshNow();
    EXPECT_TRUE(text->isEnabled());
    EXPECT_FALSE(surface.refusalLabel()->isVisible());
    execution.console().stopPythonConsole();
}
