/*
 * Converts roles to raw text and back, with one table serving both directions.
 */
#include "QuelboAssistantMessage.h"

QString quelboAssistantRoleRaw(QuelboAssistantMessage::Role role)
{
    switch (role) {
    case QuelboAssistantMessage::Role::system: return QStringLiteral("system");
    case QuelboAssistantMessage::Role::user: return QStringLiteral("user");
    case QuelboAssistantMessage::Role::assistant: return QStringLiteral("assistant");
    }
    return QStringLiteral("user");
}

std::optional<QuelboAssistantMessage::Role> quelboAssistantRoleFromRaw(const QString &raw)
{
    // The match is exact, so "User" gives none. A new role must be added to this list, or its raw
    // text is not recognised.
    for (auto role : {QuelboAssistantMessage::Role::system, QuelboAssistantMessage::Role::user,
                      QuelboAssistantMessage::Role::assistant})
        if (quelboAssistantRoleRaw(role) == raw)
            return role;
    return std::nullopt;
}
