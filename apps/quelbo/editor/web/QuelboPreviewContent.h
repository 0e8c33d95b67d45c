#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One document's content described for a preview; every field optional.
// The file type is its MIME type name on this platform.
struct QuelboPreviewContent {
    std::optional<QString> fileMime;
    std::optional<QString> content;
    std::optional<QString> fileExt;
    std::optional<QString> fileUti;

    QJsonObject toJson() const;
    static QuelboPreviewContent fromJson(const QJsonObject &object);
    bool operator==(const QuelboPreviewContent &) const = default;
};
