#include "QuelboAssistantChatRegistration.h"

#include "QuelboAssistantChatView.h"

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

void registerAssistantChat(QuelboWorkspaceSurfaceFactories &factories)
{
    // The column draws its own "AI Assistant" header.
    factories.assistant = [](QuelboWorkspaceSession &session, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        return new QuelboAssistantChatView(session, false, parent);
    };
}
