// Keys typed and a run started in the same turn of the event loop, in the
// real window with each real editor and the real embedded interpreter: the
// run runs what the editor shows, the save before it writes that text, and
// the modified mark says whether the editor's text differs from the disk.
// The web editor's keys reach its page on another road than the window's
// scripts, so the page is asked only once it has handled them.
#include "tests/apps/quelbo/workspace/model/WorkspaceModelFixture.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "tests/apps/quelbo/workspace/window/TypingWindow.h"

#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceWindowStateStore.h"
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// What the program prints is the value of x its last assignment gives.
const QByteArray savedProgram = "x = 5\nprint('value', x)\n";
// The typing goes in at the start of the second line.
constexpr qsizetype typingPlace = 6;

class RunAfterTypingTest : public WorkspaceModelTest, public ::testing::WithParamInterface<QuelboEditorEngine> {
protected:
    void SetUp() override
    {
        WorkspaceModelTest::SetUp();
        TypingWindow::useEditorPage();
        QuelboEmbeddedPython &runner = QuelboEmbeddedPython::shared();
        if (!runner.isInitialized())
            runner.initializePython();
        ASSERT_TRUE(runner.isInitialized());
    }
    void TearDown() override
    {
        window.reset();
        model.reset();
        QuelboApplicationThreadPool::waitForCurrentWork();
        WorkspaceModelTest::TearDown();
    }

    // Each window a first opening of the project: the caret goes where the
    // case puts it, not where the last window left it.
    void openWindow(const QString &relative)
    {
        window.reset();
        model.reset();
        QuelboWorkspaceWindowStateStore(QUrl::fromLocalFile(projectPath), defaults)
            .setString(std::nullopt, QuelboWorkspaceWindowStateStore::Key::openTabs);
        model = makeSession();
        // No checker: its analysis after the save would take the status
        // bar ("Analysing project…") that the cases read.
        workspaceParts(*model).project.projectStore().project.languageServerEnabled = false;
        window = std::make_unique<TypingWindow>(model, GetParam(), url(relative), typingPlace);
        ASSERT_TRUE(window->ready());
        ASSERT_FALSE(workspaceParts(*model).documentState.isDirty());
    }

    // Waits for the run started in this turn to end and gives its output.
    QString finishedRunOutput()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->run().output.contains(QStringLiteral("value")) && !model->run().isRunning; },
                                    30000))
            << model->run().output.toStdString();
        return model->run().output;
    }

    TestSession model;
    std::unique_ptr<TypingWindow> window;
};

} // namespace

// Run Current File right after the last key, from a saved file and from one
// with an edit already reported: the run prints the new value, the file on
// disk holds the editor's text, and nothing is left marked modified.
TEST_P(RunAfterTypingTest, RunCurrentFileRunsAndSavesTheTextTypedInTheSameTurn)
{
    struct Case {
        const char *name;
        bool editedBefore; // a line typed and reported before the last keys
    };
    const Case cases[] = {{"from a saved file", false}, {"from a modified file", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write("app.py", savedProgram);
        openWindow(QStringLiteral("app.py"));
        QByteArray expected = savedProgram;
        if (c.editedBefore) {
            window->typeLine(QStringLiteral("x = 6"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.isDirty(); }, 10000));
            expected.insert(typingPlace, "x = 6\n");
        }
        window->typeLine(QStringLiteral("x = 7"));
        model.session->execution().runCurrentFile();
        expected.insert(typingPlace + (c.editedBefore ? 6 : 0), "x = 7\n");

        const QString output = finishedRunOutput();
        EXPECT_TRUE(output.contains(QStringLiteral("value 7"))) << output.toStdString();
        EXPECT_EQ(read("app.py"), expected);
        EXPECT_EQ(window->editorText(), QString::fromUtf8(expected));
        EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
        EXPECT_EQ(window->statusText(), QStringLiteral("Quelbo Helper is not running"));
    }
}

// A run that does not save the typing (the active configuration runs
// another file) leaves the file as it was on disk and the tab marked.
TEST_P(RunAfterTypingTest, ARunOfAnotherFileLeavesTheTypingMarkedUnsaved)
{
    write("app.py", savedProgram);
    write("other.py", "print('value', 'other')\n");
    openWindow(QStringLiteral("app.py"));
    activateScriptConfiguration(*model, QStringLiteral("other"));

    window->typeLine(QStringLiteral("x = 7"));
    model.session->execution().runActiveConfiguration();

    const QString output = finishedRunOutput();
    EXPECT_TRUE(output.contains(QStringLiteral("value other"))) << output.toStdString();
    EXPECT_EQ(read("app.py"), savedProgram);
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.isDirty(); }, 10000)) << "the typing is not marked unsaved";
    EXPECT_EQ(window->statusText(), QStringLiteral("app.py \u2014 modified"));
}

// Closing the tab right after the last key asks about the typing; Don't
// Save then closes it and leaves the file as it was.
TEST_P(RunAfterTypingTest, ClosingTheTabRightAfterTypingAsks)
{
    write("app.py", savedProgram);
    openWindow(QStringLiteral("app.py"));
    window->typeLine(QStringLiteral("x = 7"));
    workspaceParts(*model).editorTabs.closeFile(url("app.py"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).editorTabs.unsavedChangesConfirmationURL().has_value(); }, 10000))
        << "the tab closed without asking";
    EXPECT_TRUE(workspaceParts(*model).editorTabs.openFiles().contains(url("app.py")));
    EXPECT_TRUE(workspaceParts(*model).documentState.isDirty());
    workspaceParts(*model).editorTabs.discardUnsavedChangesAndContinue();
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).editorTabs.openFiles().isEmpty(); }, 10000));
    EXPECT_EQ(read("app.py"), savedProgram);
}

INSTANTIATE_TEST_SUITE_P(BothEditors, RunAfterTypingTest,
                         ::testing::Values(QuelboEditorEngine::ace, QuelboEditorEngine::native), editorEngineName);
