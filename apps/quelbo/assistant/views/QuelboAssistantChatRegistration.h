#pragma once

#include "QuelboAssistantChatView.h"

class QuelboWorkspaceModel;
class QuelboWorkspaceSurfaceFactories;

// What the assistant column of a window is handed: the window's assistant
// `chat`, its documents, layout, edits model and error line.
QuelboAssistantChatView::Models quelboAssistantChatModels(QuelboAssistantChatModel &chat, QuelboWorkspaceModel &workspace);

// Puts the assistant chat into the right column of every project window.
void registerAssistantChat(QuelboWorkspaceSurfaceFactories &factories);
