#pragma once

#include "apps/quelbo/foundation/QuelboEditorPageEnums.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <expected>

// The document of one editor session, handed to the page when it starts.
struct QuelboAceDocumentPayload {
    QString id;       // a fresh UUID until a host fills it
    QString path;
    QString contents;
    QuelboEditorPageEnums::EditorFileType fileType;

    QuelboAceDocumentPayload();
    // The session of a file: its id is the Base64 of its URL text, so one file
    // always has one id; the kind comes from its extension, exactly matched.
    static QuelboAceDocumentPayload forFile(const QUrl &fileURL, const QString &contents);

    QJsonObject toJson() const;
    // Every key is required and the kind must be one of the nine names.
    static std::expected<QuelboAceDocumentPayload, QString> fromJson(const QJsonObject &object);
    bool operator==(const QuelboAceDocumentPayload &) const = default;
};
