// Debug started right after the last key, in the real window with each real
// editor, through the real stand-in Helper and debugpy's adapter: the
// debugger runs the file from disk, so the save before it must hold the
// text the editor shows.
#include "ExecutionFixture.h"

#include "apps/quelbo/workspace/run/QuelboVisualDebugSession.h"
#include "tests/apps/quelbo/workspace/window/TypingWindow.h"
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

using State = QuelboDebugSessionModel::State;

class DebugAfterTypingTest : public ExecutionTest, public ::testing::WithParamInterface<QuelboEditorEngine> {
protected:
    void SetUp() override
    {
        ExecutionTest::SetUp();
        TypingWindow::useEditorPage();
    }
    void TearDown() override
    {
        window.reset();
        ExecutionTest::TearDown();
    }
    QuelboVisualDebugSession &debugger() { return static_cast<QuelboVisualDebugSession &>(workspaceParts(*model).debugger); }

    std::unique_ptr<TypingWindow> window;
};

} // namespace

TEST_P(DebugAfterTypingTest, DebugCurrentFileSavesAndDebugsTheTextTypedInTheSameTurn)
{
    write("calc.py", "x = 5\nprint('value', x)\n");
    makeDebugger = QuelboVisualDebugSession::factory(TestHelperClients::standIn());
    auto &execution = open(true);
    window = std::make_unique<TypingWindow>(model, GetParam(), url("calc.py"), 6);
    ASSERT_TRUE(window->ready());

    window->typeLine(QStringLiteral("x = 7"));
    execution.debugging().startDebugging();

    ASSERT_TRUE(spinUntil([&] { return debugger().state().kind == State::Kind::finished; }))
        << debugger().consoleOutput().toStdString();
    EXPECT_TRUE(debugger().consoleOutput().contains(QStringLiteral("value 7"))) << debugger().consoleOutput().toStdString();
    EXPECT_EQ(read("calc.py"), QByteArray("x = 5\nx = 7\nprint('value', x)\n"));
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
}

INSTANTIATE_TEST_SUITE_P(BothEditors, DebugAfterTypingTest,
                         ::testing::Values(QuelboEditorEngine::ace, QuelboEditorEngine::native), editorEngineName);
