// A user's road through a project window with the real model, the real web
// editor and the real embedded interpreter: open a file, edit it, save it,
// run it from the toolbar and read its output.
#include "tests/apps/quelbo/workspace/model/WorkspaceModelFixture.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include "apps/quelbo/editor/web/QuelboACEEditorCoordinator.h"
#include "apps/quelbo/editor/web/QuelboACEWebView.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"
#include "apps/quelbo/workspace/window/QuelboEditorCard.h"
#include "apps/quelbo/workspace/window/QuelboStatusBar.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceToolbar.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceView.h"
#include "libs/platform/QuelboResources.h"

#include <QSignalSpy>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Drives a project window from typed text to a finished Python run, checking the model, the disk
// and the shown status along the way. Work in the page, the save and the run is asynchronous, so a
// test first waits for a state and then reads what follows from it. The fixture sets the editor's
// page folder and starts the interpreter before a window is made. One test goes through edit, save
// and run; the other lets a run crash beside an unsaved edit.
class WindowEndToEndTest : public WorkspaceModelTest {
protected:
    void SetUp() override
    {
        WorkspaceModelTest::SetUp();
        QuelboAppFolders::aceFolderURL = QUrl::fromLocalFile(QuelboResources::path(QStringLiteral("ace")));
        ASSERT_TRUE(QFileInfo::exists(QuelboResources::path(QStringLiteral("ace/index.html"))));
        QuelboEmbeddedPython &runner = QuelboEmbeddedPython::shared();
        // The interpreter is shared by the whole process, so the second test to run finds it
        // already started.
        if (!runner.isInitialized())
            runner.initializePython();
        ASSERT_TRUE(runner.isInitialized());
    }
    void TearDown() override
    {
        // Work still on the pool is finished before the base fixture takes its own state down.
        QuelboApplicationThreadPool::waitForCurrentWork();
        WorkspaceModelTest::TearDown();
    }
};

} // namespace

TEST_F(WindowEndToEndTest, OpenEditSaveAndRunFromTheToolbar)
{
    write("greet.py", "print('old')\n");
    auto model = makeSession();
    QuelboWorkspaceView view(QuelboWorkspaceWindowParts::fromSession(model));
    view.resize(1200, 780);
    view.show();

    // Selecting the file (as the project tree does) shows it in the web editor.
    workspaceParts(*model).editorTabs.openFile(url("greet.py"));
    auto *card = view.centreArea()->editorCard();
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QuelboACEWebView *>(card->contentWidget()), 10000);
    auto *editor = qobject_cast<QuelboACEWebView *>(card->contentWidget());
    QSignalSpy loaded(editor->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished);
    // The count is tried first because wait() looks for a new signal and would miss one the spy
    // has already recorded.
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(60000)) << "the page loaded no document";

    // Typing makes the tab dirty; saving writes the file.
    const QString program = QStringLiteral("name = input('Name? ')\\nprint('Hello', name)\\n");
    // The program holds a backslash and an n, not a line break, since a raw break would end the
    // double-quoted JavaScript literal. JavaScript turns the pair into the real newline that the
    // saved file is compared with below. The program's own quotes are single for the same reason.
    auto typed = editor->coordinator()->evaluate(QStringLiteral("ace.edit('editor').setValue(\"%1\", 1)").arg(program));
    QTRY_VERIFY_WITH_TIMEOUT(typed.isFinished(), 30000);
    // A finished script only says that the page took the text; the document state hears of the
    // change separately, so it gets its own wait.
    QTRY_VERIFY_WITH_TIMEOUT(workspaceParts(*model).documentState.isDirty(), 10000);
    view.statusBar()->refreshNow();
    EXPECT_EQ(view.statusBar()->shownStatusText(), QStringLiteral("greet.py \u2014 modified"));
    workspaceParts(*model).documentSaving.saveSelectedFile();
    // Both conditions are needed before the file is read: the save has ended, and it has cleared
    // the unsaved mark.
    QTRY_VERIFY_WITH_TIMEOUT(!workspaceParts(*model).documentSaving.isSaving() && !workspaceParts(*model).documentState.isDirty(), 10000);
    EXPECT_EQ(read("greet.py"), QByteArray("name = input('Name? ')\nprint('Hello', name)\n"));

    // The toolbar's run button runs it; the status bar says so while it waits for input.
    auto *run = view.toolbar()->runButton();
    view.toolbar()->refreshNow();
    ASSERT_TRUE(run->isEnabled());
    EXPECT_EQ(run->toolTip(), QStringLiteral("Run active configuration"));
    run->click();
    // The script stops at input(), so a prompt in the model shows that the run is under way and
    // cannot end during the next checks.
    QTRY_VERIFY_WITH_TIMEOUT(model->run().runInputPrompt.has_value(), 30000);
    view.statusBar()->refreshNow();
    EXPECT_EQ(view.statusBar()->shownStatusText(), QStringLiteral("Running greet.py\u2026"));
    view.toolbar()->refreshNow();
    EXPECT_EQ(run->toolTip(), QStringLiteral("Stop active execution"));

    auto *execution = &model.session->execution();
    ASSERT_TRUE(execution);
    // The text is set first, as submitting takes no argument. The script's print joins its two
    // arguments with a space, which gives "Hello Ada".
    execution->setRunInput(QStringLiteral("Ada"));
    execution->submitRunInput();
    QTRY_VERIFY_WITH_TIMEOUT(!model->run().isRunning, 30000);
    EXPECT_TRUE(model->run().output.contains(QStringLiteral("Hello Ada"))) << model->run().output.toStdString();
    view.statusBar()->refreshNow();
    // With the run over and nothing unsaved, the status falls back to the helper's state.
    EXPECT_EQ(view.statusBar()->shownStatusText(), QStringLiteral("Quelbo Helper is not running"));
}

TEST_F(WindowEndToEndTest, AProgramThatCrashesEndsItsRunAndTheWindowKeepsAnUnsavedEdit)
{
    // Reading a string at address 0 kills the interpreter with a segmentation fault. The flush
    // before it matters: text still in Python's buffer would be lost with the process, and "Hello
    // Ada" would never arrive.
    write("crash.py", "name = input('Name? ')\nprint('Hello', name, flush=True)\nimport ctypes\nctypes.string_at(0)\n");
    write("notes.py", "print('saved version')\n");
    auto model = makeSession();
    QuelboWorkspaceView view(QuelboWorkspaceWindowParts::fromSession(model));
    view.resize(1200, 780);
    view.show();
    workspaceParts(*model).editorTabs.openFile(url("notes.py"));
    auto *card = view.centreArea()->editorCard();
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QuelboACEWebView *>(card->contentWidget()), 10000);
    auto *editor = qobject_cast<QuelboACEWebView *>(card->contentWidget());
    QSignalSpy loaded(editor->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished);
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(60000)) << "the page loaded no document";
    auto typed = editor->coordinator()->evaluate(QStringLiteral("ace.edit('editor').setValue(\"print('unsaved edit')\\n\", 1)"));
    QTRY_VERIFY_WITH_TIMEOUT(typed.isFinished(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(workspaceParts(*model).documentState.isDirty(), 10000);

    // The active configuration runs the other file, so nothing is saved.
    activateScriptConfiguration(*model, QStringLiteral("crash"));
    // The run is started from the session, not the toolbar, while notes.py stays selected and
    // unsaved.
    model.session->execution().runActiveConfiguration();
    QTRY_VERIFY_WITH_TIMEOUT(model->run().runInputPrompt.has_value(), 30000);
    model.session->execution().setRunInput(QStringLiteral("Ada"));
    model.session->execution().submitRunInput();
    QTRY_VERIFY_WITH_TIMEOUT(!model->run().isRunning, 30000);
    const QString output = model->run().output;
    EXPECT_TRUE(output.contains(QStringLiteral("Hello Ada"))) << output.toStdString();
    // Signal 11 must end as a line in the run's output, while the test's own process lives on to
    // read it.
    EXPECT_TRUE(output.contains(QStringLiteral("Python exited with signal 11 (SIGSEGV)."))) << output.toStdString();

    // The window and the unsaved text are still there.
    EXPECT_TRUE(view.isVisible());
    EXPECT_TRUE(workspaceParts(*model).documentState.isDirty());
    // The disk must still hold the saved version while the page, asked below, holds the edit: the
    // run has neither written the text nor dropped it.
    EXPECT_EQ(read("notes.py"), QByteArray("print('saved version')\n"));
    auto text = editor->coordinator()->evaluate(QStringLiteral("ace.edit('editor').getValue()"));
    QTRY_VERIFY_WITH_TIMEOUT(text.isFinished(), 30000);
    const auto value = text.result();
    // A script can finish without a result, so this is checked before the value is dereferenced.
    ASSERT_TRUE(value);
    EXPECT_EQ(value->toString(), QStringLiteral("print('unsaved edit')\n"));
}
