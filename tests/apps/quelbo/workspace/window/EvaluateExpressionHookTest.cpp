// The window's Evaluate Expression command: offered only while the program
// is paused, one dialog per window. The dialog's evaluations are tested
// against the real debugger with the run orchestration.
#include "tests/apps/quelbo/workspace/model/TerminalsTestDriver.h"
#include "tests/apps/quelbo/workspace/model/WorkspaceModelFixture.h"

#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "apps/quelbo/workspace/window/QuelboEvaluateExpressionDialog.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceView.h"

#include <QLineEdit>
#include <QPushButton>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

TEST_F(WorkspaceModelTest, EvaluateExpressionOpensOneDialogOnlyWhilePaused)
{
    write("app.py", "x = 1\n");
    auto model = makeSession();
    QuelboWorkspaceView view(QuelboWorkspaceWindowParts::fromSession(model));
    view.resize(1000, 700);
    view.show();
    EXPECT_EQ(view.presentEvaluateExpression(), nullptr);
    EXPECT_EQ(view.evaluateExpressionDialog(), nullptr);

    // pdb stopped at a line of the debug shell: the program is paused. The
    // shell is only played here, so the session may find it gone on a later
    // turn of the event loop and end the pause: each check plays it again.
    const auto pause = [&] {
        workspaceParts(*model).terminalsModel.driverState(QuelboResultsSurface::debug, QuelboTerminalsTestDriver::key())->isRunning = true;
        workspaceParts(*model).runModel.setDebugLocation(QuelboDebugLocation{url("app.py"), 1});
    };
    pause();
    QuelboEvaluateExpressionDialog *dialog = view.presentEvaluateExpression();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(view.presentEvaluateExpression(), dialog);

    // Closed, it goes; the next command makes a new one.
    dialog->cancelButton()->click();
    QTRY_COMPARE(view.evaluateExpressionDialog(), nullptr);
    pause();
    EXPECT_NE(view.presentEvaluateExpression(), nullptr);
}
