// The results surfaces' Helper terminal sessions, end to end through the
// real stand-in Helper.
#include "ExecutionFixture.h"

#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "apps/quelbo/workspace/model/QuelboTerminalsModel.h"
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

class TerminalSessionsTest : public ExecutionTest {};

TEST_F(TerminalSessionsTest, TheTerminalRunsALoginShellInTheProject)
{
    auto &sessions = open(true).terminalSessions();
    workspaceParts(*model).layoutModel.showResultsSurface(QuelboResultsSurface::terminal);
    // Showing it again starts no second session.
    workspaceParts(*model).layoutModel.showResultsSurface(QuelboResultsSurface::terminal);
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).terminalsModel.session(QuelboResultsSurface::terminal).has_value(); }));
    EXPECT_EQ(workspaceParts(*model).terminalsModel.openSessionIDs().size(), 1);
    EXPECT_TRUE(workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::terminal).contains(QStringLiteral(" \u00B7 ") + projectPath));
    sessions.sendTerminalInput("echo typed-$((40+2))\r", QuelboResultsSurface::terminal);
    ASSERT_TRUE(spinUntil([&] { return workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::terminal).contains(QStringLiteral("typed-42")); }));
    sessions.resizeTerminal(10, 2, QuelboResultsSurface::terminal);
    EXPECT_EQ(workspaceParts(*model).terminalsModel.state(QuelboResultsSurface::terminal).size, (QuelboTerminalModeState::Size{20, 5}));

    // A restart replaces the session; the old one leaves the teardown set.
    const QString first = workspaceParts(*model).terminalsModel.session(QuelboResultsSurface::terminal)->id;
    sessions.startTerminalSession(QuelboResultsSurface::terminal, true, std::nullopt, std::nullopt);
    ASSERT_TRUE(spinUntil([&] {
        const auto session = workspaceParts(*model).terminalsModel.session(QuelboResultsSurface::terminal);
        return session && session->id != first;
    }));
    EXPECT_FALSE(workspaceParts(*model).terminalsModel.openSessionIDs().contains(first));
    sessions.sendTerminalInput("exit\r", QuelboResultsSurface::terminal);
    ASSERT_TRUE(spinUntil([&] { return !workspaceParts(*model).terminalsModel.isRunning(QuelboResultsSurface::terminal); }));

    // Keys typed after the shell ended are told so once, not once a key.
    const QuelboTerminalModeState &state = workspaceParts(*model).terminalsModel.state(QuelboResultsSurface::terminal);
    const QString ended = QStringLiteral("The terminal session has ended.\n");
    for (const char *key : {"a", "b", "\r"}) {
        sessions.sendTerminalInput(key, QuelboResultsSurface::terminal);
        ASSERT_TRUE(spinUntil([&] { return !state.writeTask.has_value(); }));
    }
    const QString transcript = workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::terminal);
    EXPECT_TRUE(transcript.endsWith(ended)) << qPrintable(transcript.right(300));
    EXPECT_EQ(transcript.count(ended), 1) << qPrintable(transcript.right(300));
}

// The Helper dies under a live terminal: the terminal says so once however
// many keys are typed, and once the Helper is back a Return starts a new
// session in it; what the window shows of the Helper follows it both ways.
TEST_F(TerminalSessionsTest, AfterTheHelperDiesTheTerminalSaysSoOnceAndReconnects)
{
    auto &sessions = open(true).terminalSessions();
    const auto output = [&] { return workspaceParts(*model).terminalsModel.output(QuelboResultsSurface::terminal); };
    workspaceParts(*model).layoutModel.showResultsSurface(QuelboResultsSurface::terminal);
    ASSERT_TRUE(spinUntil([&] { return output().contains(QStringLiteral(" \u00B7 ") + projectPath); }));
    const QString first = workspaceParts(*model).terminalsModel.session(QuelboResultsSurface::terminal)->id;

    helper.process().kill();
    ASSERT_TRUE(helper.process().waitForFinished(10000));
    ASSERT_TRUE(spinUntil([&] { return !model->helper().helperAvailable; }));
    ASSERT_TRUE(spinUntil([&] { return !workspaceParts(*model).terminalsModel.isRunning(QuelboResultsSurface::terminal); }))
        << qPrintable(output());
    const QString ended = QStringLiteral("The terminal session ended. Press Return to start a new one.\n");
    const auto settle = [&] {
        const QuelboTerminalModeState &state = workspaceParts(*model).terminalsModel.state(QuelboResultsSurface::terminal);
        return spinUntil([&] { return !state.writeTask.has_value() && !state.startTask.has_value(); });
    };
    for (const char *key : {"l", "s", "x"}) {
        sessions.sendTerminalInput(key, QuelboResultsSurface::terminal);
        ASSERT_TRUE(settle());
    }
    spinUntil([] { return false; }, 300);
    EXPECT_TRUE(output().endsWith(ended)) << qPrintable(output().right(400));
    EXPECT_EQ(output().count(ended), 1) << qPrintable(output().right(400));
    EXPECT_FALSE(output().contains(QStringLiteral("not known"))) << qPrintable(output().right(400));

    // Still gone: Return says so, once for the one Return.
    sessions.sendTerminalInput("\r", QuelboResultsSurface::terminal);
    ASSERT_TRUE(settle());
    const QString notRunning = QStringLiteral("Quelbo Helper is not running. Press Return to try again.\n");
    ASSERT_TRUE(spinUntil([&] { return output().endsWith(notRunning); })) << qPrintable(output().right(400));
    EXPECT_EQ(output().count(notRunning), 1);

    // Back: Return brings a new session; the window knows the Helper again.
    ASSERT_TRUE(helper.start());
    sessions.sendTerminalInput("\r", QuelboResultsSurface::terminal);
    ASSERT_TRUE(spinUntil([&] {
        const auto session = workspaceParts(*model).terminalsModel.session(QuelboResultsSurface::terminal);
        return session && session->id != first && workspaceParts(*model).terminalsModel.isRunning(QuelboResultsSurface::terminal);
    })) << qPrintable(output().right(400));
    EXPECT_TRUE(spinUntil([&] { return model->helper().helperAvailable; }));
    sessions.sendTerminalInput("echo back-$((40+2))\r", QuelboResultsSurface::terminal);
    ASSERT_TRUE(spinUntil([&] { return output().contains(QStringLiteral("back-42")); })) << qPrintable(output().right(400));
}

// The window learns the Helper is back from the first connection made to
// it, also when its status had only been marked to be read again.
TEST_F(TerminalSessionsTest, TheHelperBackIsKnownAtTheNextConnection)
{
    open(true);
    helper.process().kill();
    ASSERT_TRUE(helper.process().waitForFinished(10000));
    ASSERT_TRUE(spinUntil([&] { return !model->helper().helperAvailable; }));
    workspaceParts(*model).helperStatus.invalidateStatus();
    ASSERT_TRUE(helper.start());
    ASSERT_TRUE(model->helperClient().status().has_value());
    EXPECT_TRUE(spinUntil([&] { return model->helper().helperAvailable; }));
}

// A Helper that comes back by itself (started by hand, say) is known again
// without any request of the window's: its new socket tells.
TEST_F(TerminalSessionsTest, AHelperBackByItselfIsKnownAgain)
{
    open(true);
    helper.process().kill();
    ASSERT_TRUE(helper.process().waitForFinished(10000));
    ASSERT_TRUE(spinUntil([&] { return !model->helper().helperAvailable; }));
    ASSERT_TRUE(helper.start());
    EXPECT_TRUE(spinUntil([&] { return model->helper().helperAvailable; }));
}

} // namespace
