#pragma once

class QuelboWorkspaceSurfaceFactories;

// Puts the assistant chat into the right column of every project window.
void registerAssistantChat(QuelboWorkspaceSurfaceFactories &factories);
