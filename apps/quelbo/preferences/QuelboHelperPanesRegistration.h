#pragma once

class QuelboSettingsPanes;

// Registers the panes that talk to the assistant's providers and to Quelbo
// Helper (AI Providers, Helper, MCP & Coding Agents, Source Accounts), and
// lets a provider request open the settings window.
void registerHelperAndProviderPanes(QuelboSettingsPanes &panes);
