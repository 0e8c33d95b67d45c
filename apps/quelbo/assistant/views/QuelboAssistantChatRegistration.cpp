/*
 * Ties the assistant column to a project window: the registered factory receives a session,
 * gathers its models into one bundle of references and builds the view on them.
 */
#include "QuelboAssistantChatRegistration.h"

#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

#include <QPointer>

QuelboAssistantChatView::Models quelboAssistantChatModels(QuelboAssistantChatModel &chat, QuelboWorkspaceSession &session)
{
    QuelboWorkspaceModel &workspace = session.model();
    // Callbacks can hold a copy of this handler after the view is gone; once the workspace model
    // is gone too, the pointer reads null and the message is dropped.
    QPointer<QuelboWorkspaceModel> guarded(&workspace);
    return {chat, session.parts().editorTabs, session.parts().layoutModel,
            session.parts().assistantEditsModel, [guarded](const QString &message) {
                if (guarded)
                    guarded->setErrorMessage(message);
            }};
}

void registerAssistantChat(QuelboWorkspaceSurfaceFactories &factories)
{
    // The column draws its own "AI Assistant" header.
    factories.assistant = [](QuelboWorkspaceSession &session, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        return new QuelboAssistantChatView(quelboAssistantChatModels(session.assistantChat(), session), false, parent);
    };
}
