#pragma once

#include "QuelboAssistantChatView.h"

class QuelboWorkspaceModel;
class QuelboWorkspaceSurfaceFactories;

// What the assistant column of a window is handed: the window's own
// assistant (or `chat` when given), its documents, layout, edits model and
// error line.
QuelboAssistantChatView::Models quelboAssistantChatModels(QuelboWorkspaceModel &workspace, QuelboAssistantChatModel *chat = nullptr);

// Puts the assistant chat into the right column of every project window.
void registerAssistantChat(QuelboWorkspaceSurfaceFactories &factories);
