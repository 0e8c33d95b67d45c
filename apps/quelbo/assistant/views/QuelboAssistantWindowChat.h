#pragma once

#include "apps/quelbo/assistant/model/QuelboAssistantChatModel.h"

class QuelboWorkspaceModel;

// The assistant of each project window, kept beside the window's workspace
// model so the assistant column and the Ollama surface talk to the same one.
namespace QuelboAssistantWindowChat {

// Made on first use, with the window's project, selected file, editor and
// user defaults, and kept as long as the workspace model.
QuelboAssistantChatModel &of(QuelboWorkspaceModel &workspace);
// What requests learn of that window: its project, the file selected in it
// and its active editor's text. It follows the window while it exists.
QuelboAssistantChatModel::Window windowOf(QuelboWorkspaceModel &workspace);

} // namespace QuelboAssistantWindowChat
