#pragma once

#include "libs/utilities/QuelboSystemError.h"

#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

// Duplicate, find a free name for, delete and rename files and folders.
class ZoFSUtility {
public:
    // Copies the file or folder (with its contents) to a free name beside it.
    static std::expected<QUrl, ZoError> zo_duplicate(const std::optional<QUrl> &url);
    // The first free location for a file named like `url` in its folder:
    // the name itself, else base_1.ext, base_2.ext, ...
    static std::optional<QUrl> zo_unique_file_url(const QUrl &url);
    // Removes the item if there is one; no item is not an error.
    static std::expected<void, ZoError> zo_delete_file_url(const QUrl &url);
    // Renames the item in place (same folder) to `newName`.
    static std::expected<void, ZoError> zo_rename_file_url(const QUrl &url, const QString &newName);
};
