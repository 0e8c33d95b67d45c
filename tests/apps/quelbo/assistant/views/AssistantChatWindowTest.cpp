#include "apps/quelbo/assistant/model/QuelboAssistantChatModel.h"
#include "apps/quelbo/assistant/views/QuelboAssistantWindowChat.h"
#include "tests/apps/quelbo/workspace/model/WorkspaceModelFixture.h"

#include <QSignalSpy>

namespace {

class AssistantChatWindowTest : public WorkspaceModelTest {};

} // namespace

TEST_F(AssistantChatWindowTest, EachWindowHasOneAssistantMadeOnFirstUse)
{
    defaults.setValue(QStringLiteral("Quelbo.Assistant.Mode"), QStringLiteral("agent"));
    auto first = makeModel();
    auto second = makeModel();
    QuelboAssistantChatModel *assistant = &QuelboAssistantWindowChat::of(*first);
    assistant->setPrompt(QStringLiteral("draft"));
    EXPECT_EQ(&QuelboAssistantWindowChat::of(*first), assistant);
    EXPECT_EQ(QuelboAssistantWindowChat::of(*first).prompt(), QStringLiteral("draft"));
    EXPECT_NE(&QuelboAssistantWindowChat::of(*second), assistant);
    // The window's own user defaults.
    EXPECT_EQ(assistant->mode(), QuelboAssistantMode::agent);

    // It goes with its window; a new window at the same address gets a new one.
    QSignalSpy gone(assistant, &QObject::destroyed);
    first.reset();
    EXPECT_EQ(gone.size(), 1);
    auto third = makeModel();
    EXPECT_EQ(QuelboAssistantWindowChat::of(*third).prompt(), QString());
}
