/*
 * Drives the editor actions of a workspace model and checks both the status text they leave and
 * the text in the editor. A transform runs in the background: the call raises transformRunning at
 * once, and finalStatus turns the event loop until that flag drops. The first test works on a real
 * native widget, while several others use the fixture's in-memory editor, whose content, calls and
 * beforeAnswer let a test watch the exchange or step into it. Tests that run a Python tool to its
 * end call startInterpreter first.
 */
#include "ModelActionsFixture.h"

#include "apps/quelbo/editor/native/QuelboCodeEditorView.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorWidget.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceWindowStateStore.h"
#include "tests/apps/quelbo/editor/EditorModelsOf.h"
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

QuelboProjectDiagnostic diagnostic(const QString &path, qint64 line, qint64 column)
{
    QuelboProjectDiagnostic d;
    d.id = QStringLiteral("%1:%2:%3").arg(path).arg(line).arg(column);
    d.filePath = path;
    d.line = line;
    d.column = column;
    d.severity = QStringLiteral("error");
    d.message = QStringLiteral("problem");
    return d;
}

} // namespace

TEST_F(ModelActionsTest, ReformatCodeIsOneUndoStepInTheNativeEditor)
{
    startInterpreter();
    const QByteArray messy = "x=[1,2 ,3]\ndef f( a ):\n  return a\n";
    write("main.py", messy);
    auto model = makeModel();
    // The native engine is chosen before the widget is built and before the tab opens, so the text
    // under test is the widget's own document with its own undo history.
    workspaceParts(*model).editorBridge.activeEngine = QuelboEditorEngine::native;
    QuelboCodeEditorWidget editor(editorModelsOf(*model), nullptr, {});
    editor.resize(600, 300);
    editor.show();
    workspaceParts(*model).editorTabs.openFile(url("main.py"));
    // The text reaches the view through the event loop. Without this wait the action could start
    // on a buffer that is still empty.
    ASSERT_TRUE(spin([&] { return editor.textView()->toPlainText() == QString::fromUtf8(messy); }));

    // One method serves two tools: false reformats with Black, true sorts imports with isort.
    workspaceParts(*model).editorActions.optimizeImports(false);
    // Checked without turning the event loop, so the flag and the progress text must be set inside
    // the call itself.
    EXPECT_TRUE(workspaceParts(*model).editorActions.state().transformRunning);
    EXPECT_EQ(workspaceParts(*model).editorActions.state().status, QStringLiteral("Reformat Code\u2026"));
    // A second request while one runs does nothing.
    workspaceParts(*model).editorActions.optimizeImports(true);
    EXPECT_EQ(workspaceParts(*model).editorActions.state().status, QStringLiteral("Reformat Code\u2026"));
    EXPECT_FALSE(workspaceParts(*model).editorActions.canTransformSelectedFile());

    EXPECT_EQ(finalStatus(*model), QStringLiteral("Reformat Code completed with bundled Black."));
    // Black puts two blank lines before the function and widens its two-space indent to four.
    EXPECT_EQ(editor.textView()->toPlainText(), QStringLiteral("x = [1, 2, 3]\n\n\ndef f(a):\n    return a\n"));
    EXPECT_EQ(read("main.py"), messy) << "the file on disk is never touched";
    EXPECT_TRUE(workspaceParts(*model).editorActions.canTransformSelectedFile());

    // A single undo has to bring back the whole messy text. If the result went in as several
    // edits, this would leave the buffer half reformatted.
    editor.textView()->undo();
    EXPECT_EQ(editor.textView()->toPlainText(), QString::fromUtf8(messy));
}

TEST_F(ModelActionsTest, OptimizeImportsSortsThemAndSaysWhenNothingChanges)
{
    startInterpreter();
    // The file on disk stays empty, so the expected output can only come from the text held by the
    // editor.
    write("main.py", "");
    auto model = openWith("main.py", QStringLiteral("import sys\nimport os\n\nprint(os, sys)\n"));
    workspaceParts(*model).editorActions.optimizeImports(true);
    EXPECT_EQ(finalStatus(*model), QStringLiteral("Optimize Imports completed with bundled isort."));
    EXPECT_EQ(editor.content, QStringLiteral("import os\nimport sys\n\nprint(os, sys)\n"));

    // The second run gets the sorted text of the first as its input. The tool has nothing to
    // change, and the status says so instead of reporting a completed run.
    workspaceParts(*model).editorActions.optimizeImports(true);
    EXPECT_EQ(finalStatus(*model), QStringLiteral("main.py already matches isort formatting."));
}

TEST_F(ModelActionsTest, TypingWhileTheToolRunsDropsItsAnswer)
{
    startInterpreter();
    write("main.py", "");
    auto model = openWith("main.py", QStringLiteral("x=1\n"));
    int reads = 0;
    // The second read of the buffer happens after the tool answered.
    editor.beforeAnswer = [&] {
        if (++reads == 2)
            editor.content = QStringLiteral("x=12\n");
    };
    // The first read gives the tool "x=1". The second finds "x=12", so the answer belongs to text
    // that is gone and must be dropped.
    workspaceParts(*model).editorActions.optimizeImports(false);
    EXPECT_EQ(finalStatus(*model), QStringLiteral("Buffer changed during format \u2014 run again."));
    EXPECT_EQ(editor.content, QStringLiteral("x=12\n"));
    // Writing the stale answer would have lost the typed 2, so no replace call may reach the
    // editor at all.
    EXPECT_FALSE(editor.calls.contains(QStringLiteral("replace")));
}

TEST_F(ModelActionsTest, ExtractVariableRunsRopeOnTheSelection)
{
    startInterpreter();
    write("calc.py", "");
    auto model = openWith("calc.py", QStringLiteral("print(1 + 2)\n"));
    // Offsets count from zero: "print(" fills 0 to 5, so location 6 with length 5 selects "1 + 2".
    editor.selectionAnswer = QVariantMap{{QStringLiteral("location"), 6}, {QStringLiteral("length"), 5}};
    workspaceParts(*model).editorActions.extractVariable(false, QStringLiteral("total"));
    EXPECT_EQ(finalStatus(*model), QStringLiteral("Extract Variable completed with bundled Rope."));
    EXPECT_EQ(editor.content, QStringLiteral("total = 1 + 2\nprint(total)\n"));

    // A bare caret asks for a selection and runs nothing.
    editor.selectionAnswer = QVariantMap{{QStringLiteral("location"), 3}, {QStringLiteral("length"), 0}};
    // Length 0 is a caret. The flag is true this time, so the refusal is checked on the other kind
    // of extraction as well.
    workspaceParts(*model).editorActions.extractVariable(true, QStringLiteral("helper"));
    EXPECT_EQ(finalStatus(*model), QStringLiteral("Select an expression or statements before extracting."));
}

TEST_F(ModelActionsTest, ActionsRefuseOtherFilesAndAMissingEditor)
{
    write("notes.txt", "x");
    write("Main.PY", "x=1\n");
    auto model = makeModel();
    workspaceParts(*model).editorTabs.openFile(url("notes.txt"));
    EXPECT_FALSE(workspaceParts(*model).editorActions.canTransformSelectedFile());
    workspaceParts(*model).editorActions.optimizeImports(true);
    // Read without finalStatus, because a refusal is decided inside the call and starts no
    // background work.
    EXPECT_EQ(workspaceParts(*model).editorActions.state().status, QStringLiteral("Optimize Imports is available for Python files."));
    EXPECT_FALSE(workspaceParts(*model).editorActions.state().transformRunning);

    // A capitalised extension is Python too; without an editor the action fails.
    workspaceParts(*model).editorTabs.openFile(url("Main.PY"));
    // The actions judge the selected tab. Until Main.PY is selected, notes.txt would still make
    // them refuse.
    ASSERT_TRUE(spin([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == url("Main.PY"); }));
    // This answer depends on the file alone: it is true although no editor is attached, and that
    // lack shows only when an action runs.
    EXPECT_TRUE(workspaceParts(*model).editorActions.canTransformSelectedFile());
    workspaceParts(*model).editorActions.extractVariable(false, QStringLiteral("v"));
    EXPECT_EQ(finalStatus(*model),
              QStringLiteral("Extract Variable failed: ")
                  + QuelboEditorError::errorDescription(QuelboEditorError::BridgeError::editorUnavailable));
}

TEST_F(ModelActionsTest, ProblemNavigationStepsAcrossFilesAndWraps)
{
    write("a.py", "");
    write("file9.py", "");
    write("file10.py", "");
    auto model = makeModel();
    attachEditor(*model, QString());
    // With no problems to visit, the message goes to the model's error and not to the status of
    // the editor actions.
    workspaceParts(*model).editorActions.goToAdjacentDiagnostic(true);
    EXPECT_EQ(model->errorMessage(), QStringLiteral("No project diagnostics are available."));
    model->setErrorMessage(std::nullopt);

    const QString a = file("a.py");
    const QString f9 = file("file9.py");
    const QString f10 = file("file10.py");
    // Given out of order on purpose. Navigation has to sort them itself into a.py 3:5, a.py 10:1,
    // file9.py 2:1, file10.py 1:1.
    workspaceParts(*model).toolResults.setDiagnostics({diagnostic(f10, 1, 1), diagnostic(a, 10, 1), diagnostic(a, 3, 5),
                                         diagnostic(f9, 2, 1)});
    // One step of navigation: the file selected at the start (none means no open tab), the caret
    // in it, the direction, and the problem that must be revealed.
    struct Case {
        std::optional<QString> selected;
        qint64 line, column;
        bool forward;
        QString expectedFile;
        qint64 expectedLine;
    };
    const QList<Case> cases = {
        {a, 3, 1, true, a, 3},       // column 5 lies after column 1
        {a, 3, 5, true, a, 10},      // the one at the caret is skipped
        {f10, 1, 1, true, a, 3},     // past the last: wraps to the first
        {a, 10, 1, true, f9, 2},     // file9 sorts before file10
        {a, 3, 5, false, f10, 1},    // before the first: wraps to the last
        {f9, 2, 1, false, a, 10},
        {std::nullopt, 0, 0, true, a, 3},
        {std::nullopt, 0, 0, false, f10, 1},
    };
    for (const Case &c : cases) {
        // No tab open selects nothing.
        const QList<QUrl> open = workspaceParts(*model).editorTabs.openFiles();
        // Walks the copy taken above, because closing a tab changes the list of open files.
        for (const QUrl &tab : open)
            workspaceParts(*model).editorTabs.closeFileWithoutSaving(tab);
        if (c.selected)
            workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(*c.selected));
        QuelboEditorCaretStatus status;
        status.line = c.line;
        status.column = c.column;
        // The caret is taken from the reported editor status, so the test sets that directly and
        // moves no cursor.
        workspaceParts(*model).documentState.setEditorStatus(status);
        editor.calls.clear();
        workspaceParts(*model).editorActions.goToAdjacentDiagnostic(c.forward);
        // Only the file name appears in the recorded call, and its last number is 1 in every case,
        // even for the problem at column 5.
        const QString expected = QStringLiteral("reveal %1:%2:1").arg(QFileInfo(c.expectedFile).fileName()).arg(c.expectedLine);
        EXPECT_TRUE(spin([&] { return editor.calls.contains(expected); }, 5000))
            << c.selected.value_or(QStringLiteral("none")).toStdString() << ":" << c.line << " forward " << c.forward
            << " gave " << editor.calls.join(u',').toStdString();
    }
}

TEST_F(ModelActionsTest, ToggleSidebarIsRememberedForTheProject)
{
    auto model = makeModel();
    const bool before = model->layout().sidebarVisible;
    workspaceParts(*model).layoutModel.toggleSidebar();
    EXPECT_EQ(model->layout().sidebarVisible, !before);
    QuelboWorkspaceWindowStateStore stored(QUrl::fromLocalFile(projectPath), defaults);
    // The fallback passed here is the old value, the opposite of what is expected, so a key that
    // was never written fails the check.
    EXPECT_EQ(stored.boolValue(QuelboWorkspaceWindowStateStore::Key::leftContentVisible, before), !before);
}

TEST_F(ModelActionsTest, AStatusStaysFourSecondsUnlessANewerOneReplacesIt)
{
    auto model = makeModel();
    // The timer is found by its object name, so it must stay a child of the actions object and
    // keep that name.
    auto *expiry = workspaceParts(*model).editorActions.findChild<QTimer *>(QStringLiteral("statusExpiry"));
    ASSERT_NE(expiry, nullptr);
    workspaceParts(*model).editorActions.setStatus(QStringLiteral("first"));
    EXPECT_TRUE(expiry->isActive());
    EXPECT_EQ(expiry->interval(), 4000);
    // Two seconds on, a newer status takes the whole four seconds again.
    expiry->start(2000);
    workspaceParts(*model).editorActions.setStatus(QStringLiteral("second"));
    // start(2000) also changed the interval to 2000, so reading 4000 here proves that the second
    // setStatus started the timer afresh.
    EXPECT_EQ(expiry->interval(), 4000);
    EXPECT_GT(expiry->remainingTime(), 2000);
    EXPECT_EQ(workspaceParts(*model).editorActions.state().status, QStringLiteral("second"));
    // Its time up (brought forward here), the status goes.
    expiry->start(0);
    // A timer started with 0 fires on the next turn of the event loop, which this macro keeps
    // turning while it waits.
    QTRY_VERIFY_WITH_TIMEOUT(!workspaceParts(*model).editorActions.state().status, 20000);
}
