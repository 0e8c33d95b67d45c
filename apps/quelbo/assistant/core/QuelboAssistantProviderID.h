#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The four assistant services, in the order menus list them.
enum class QuelboAssistantProviderID { ollama, appleIntelligence, gemini, anthropic };

QString quelboAssistantProviderIDRaw(QuelboAssistantProviderID id);
// Exactly the four raw values, case-sensitive.
std::optional<QuelboAssistantProviderID> quelboAssistantProviderIDFromRaw(const QString &raw);
QList<QuelboAssistantProviderID> quelboAssistantProviderIDAllCases();
QString quelboAssistantProviderDisplayName(QuelboAssistantProviderID id);
// The page that explains how to set the service up, opened in the browser.
QUrl quelboAssistantProviderSetupURL(QuelboAssistantProviderID id);
// Gemini and Anthropic need an API key; the others never have one.
bool quelboAssistantProviderRequiresAPIKey(QuelboAssistantProviderID id);
