#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A file or picture attached to a user turn.
struct QuelboAssistantAttachment {
    QString name;
    QString mediaType; // e.g. "image/png", "text/plain"
    QByteArray data;

    // Images are what the HTTP services receive inline; the test is a
    // case-sensitive prefix, so "IMAGE/PNG" is not one.
    bool isImage() const { return mediaType.startsWith(QLatin1String("image/")); }
    bool operator==(const QuelboAssistantAttachment &) const = default;
};

// One turn of a conversation handed to a provider.
struct QuelboAssistantMessage {
    enum class Role { system, user, assistant };

    Role role = Role::user;
    QString content;
    QList<QuelboAssistantAttachment> attachments;

    bool operator==(const QuelboAssistantMessage &) const = default;
};

QString quelboAssistantRoleRaw(QuelboAssistantMessage::Role role);
std::optional<QuelboAssistantMessage::Role> quelboAssistantRoleFromRaw(const QString &raw);
