#pragma once

#include "QuelboAssistantChatView.h"

class QuelboWorkspaceSession;
class QuelboWorkspaceSurfaceFactories;

// What the assistant column of a window is handed: the window's assistant
// `chat`, and of the window's `session` its documents, layout, edits model
// and error line.
QuelboAssistantChatView::Models quelboAssistantChatModels(QuelboAssistantChatModel &chat, QuelboWorkspaceSession &session);

// Puts the assistant chat into the right column of every project window.
void registerAssistantChat(QuelboWorkspaceSurfaceFactories &factories);
