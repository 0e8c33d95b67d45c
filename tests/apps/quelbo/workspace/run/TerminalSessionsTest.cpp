// The results surfaces' Helper terminal sessions, end to end through the
// real stand-in Helper.
#include "ExecutionFixture.h"

#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "apps/quelbo/workspace/model/QuelboTerminalsModel.h"

namespace {

class TerminalSessionsTest : public ExecutionTest {};

TEST_F(TerminalSessionsTest, TheTerminalRunsALoginShellInTheProject)
{
    auto &sessions = open(true).terminalSessions();
    model->layoutModel().showResultsSurface(QuelboResultsSurface::terminal);
    // Showing it again starts no second session.
    model->layoutModel().showResultsSurface(QuelboResultsSurface::terminal);
    ASSERT_TRUE(spinUntil([&] { return model->terminalsModel().session(QuelboResultsSurface::terminal).has_value(); }));
    EXPECT_EQ(model->terminalsModel().openSessionIDs().size(), 1);
    EXPECT_TRUE(model->terminalsModel().output(QuelboResultsSurface::terminal).contains(QStringLiteral(" \u00B7 ") + projectPath));
    sessions.sendTerminalInput("echo typed-$((40+2))\r", QuelboResultsSurface::terminal);
    ASSERT_TRUE(spinUntil([&] { return model->terminalsModel().output(QuelboResultsSurface::terminal).contains(QStringLiteral("typed-42")); }));
    sessions.resizeTerminal(10, 2, QuelboResultsSurface::terminal);
    EXPECT_EQ(model->terminalsModel().state(QuelboResultsSurface::terminal).size, (QuelboTerminalModeState::Size{20, 5}));

    // A restart replaces the session; the old one leaves the teardown set.
    const QString first = model->terminalsModel().session(QuelboResultsSurface::terminal)->id;
    sessions.startTerminalSession(QuelboResultsSurface::terminal, true, std::nullopt, std::nullopt);
    ASSERT_TRUE(spinUntil([&] {
        const auto session = model->terminalsModel().session(QuelboResultsSurface::terminal);
        return session && session->id != first;
    }));
    EXPECT_FALSE(model->terminalsModel().openSessionIDs().contains(first));
    sessions.sendTerminalInput("exit\r", QuelboResultsSurface::terminal);
    ASSERT_TRUE(spinUntil([&] { return !model->terminalsModel().isRunning(QuelboResultsSurface::terminal); }));

    // Keys typed after the shell ended are told so once, not once a key.
    const QuelboTerminalModeState &state = model->terminalsModel().state(QuelboResultsSurface::terminal);
    const QString ended = QStringLiteral("The terminal session has ended.\n");
    for (const char *key : {"a", "b", "\r"}) {
        sessions.sendTerminalInput(key, QuelboResultsSurface::terminal);
        ASSERT_TRUE(spinUntil([&] { return !state.writeTask.has_value(); }));
    }
    const QString transcript = model->terminalsModel().output(QuelboResultsSurface::terminal);
    EXPECT_TRUE(transcript.endsWith(ended)) << qPrintable(transcript.right(300));
    EXPECT_EQ(transcript.count(ended), 1) << qPrintable(transcript.right(300));
}

} // namespace
