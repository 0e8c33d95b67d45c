/*
 * Converts modes to raw text and back, and lists them.
 */
#include "QuelboAssistantMode.h"

QString quelboAssistantModeRaw(QuelboAssistantMode mode)
{
    return mode == QuelboAssistantMode::agent ? QStringLiteral("agent") : QStringLiteral("chat");
}

std::optional<QuelboAssistantMode> quelboAssistantModeFromRaw(const QString &raw)
{
    // Searches the list of all cases, so a mode left out there is not recognised here; the
    // comparison is case-sensitive.
    for (QuelboAssistantMode mode : quelboAssistantModeAllCases())
        if (quelboAssistantModeRaw(mode) == raw)
            return mode;
    return std::nullopt;
}

QList<QuelboAssistantMode> quelboAssistantModeAllCases()
{
    return {QuelboAssistantMode::chat, QuelboAssistantMode::agent};
}
