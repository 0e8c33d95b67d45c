/*
 * Makes sessions from the workspace fixture and checks that each one hands out a single chat model
 * of its own, which keeps its draft between calls, takes its mode from the defaults and is
 * destroyed together with its session.
 */
#include "apps/quelbo/assistant/model/QuelboAssistantChatModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "tests/apps/quelbo/workspace/model/WorkspaceModelFixture.h"

#include <QSignalSpy>

namespace {

class AssistantChatWindowTest : public WorkspaceModelTest {};

} // namespace

TEST_F(AssistantChatWindowTest, EachWindowHasOneAssistantThatGoesWithItsSession)
{
    // Stored before any session exists, so the mode is in place whenever the model reads it.
    defaults.setValue(QStringLiteral("Quelbo.Assistant.Mode"), QStringLiteral("agent"));
    auto first = makeSession();
    auto second = makeSession();
    QuelboAssistantChatModel *assistant = &first.session->assistantChat();
    assistant->setPrompt(QStringLiteral("draft"));
    EXPECT_EQ(&first.session->assistantChat(), assistant);
    EXPECT_EQ(first.session->assistantChat().prompt(), QStringLiteral("draft"));
    EXPECT_NE(&second.session->assistantChat(), assistant);
    // The window's own user defaults.
    EXPECT_EQ(assistant->mode(), QuelboAssistantMode::agent);

    // It goes with its window; a new window gets a new one.
    QSignalSpy gone(assistant, &QObject::destroyed);
    // `assistant` dangles after this; only the spy may still be asked.
    first.reset();
    EXPECT_EQ(gone.size(), 1);
    auto third = makeSession();
    EXPECT_EQ(third.session->assistantChat().prompt(), QString());
}
