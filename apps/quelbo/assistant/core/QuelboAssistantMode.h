#pragma once

#include <QList>
#include <QString>

#include <optional>

// A plain conversation, or one in which the model may inspect the project
// with the agent tools and propose whole-file edits.
enum class QuelboAssistantMode { chat, agent };

QString quelboAssistantModeRaw(QuelboAssistantMode mode);
std::optional<QuelboAssistantMode> quelboAssistantModeFromRaw(const QString &raw);
QList<QuelboAssistantMode> quelboAssistantModeAllCases();
