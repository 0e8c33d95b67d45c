#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One document's content described for a preview; every field optional.
// The file type is its MIME type name on this platform.
struct KelPreviewContentBucket {
    std::optional<QString> file_mime;
    std::optional<QString> content;
    std::optional<QString> file_ext;
    std::optional<QString> file_uti;

    QJsonObject toJson() const;
    static KelPreviewContentBucket fromJson(const QJsonObject &object);
    bool operator==(const KelPreviewContentBucket &) const = default;
};
