#pragma once

class QuelboHelperClient;
class QuelboHelperUpdates;
class QuelboSettingsPanes;

// Registers the panes that talk to the assistant's providers and to Quelbo
// Helper (AI Providers, Helper, MCP & Coding Agents, Source Accounts), and
// lets a provider request open the settings window. The panes reach the
// Helper through helper, which outlives them.
void registerHelperAndProviderPanes(QuelboSettingsPanes &panes, QuelboHelperClient &helper, QuelboHelperUpdates &updates);
