#pragma once

#include "libs/utilities/QuelboSystemError.h"

#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

// Duplicate, find a free name for, delete and rename files and folders.
class QuelboFileUtil {
public:
    // Copies the file or folder (with its contents) to a free name beside it.
    static std::expected<QUrl, QuelboError> duplicateItem(const std::optional<QUrl> &url);
    // The first free location for a file named like `url` in its folder:
    // the name itself, else base_1.ext, base_2.ext, ...
    static std::optional<QUrl> uniqueFileUrl(const QUrl &url);
    // Removes the item if there is one; no item is not an error.
    static std::expected<void, QuelboError> deleteItem(const QUrl &url);
    // Renames the item in place (same folder) to `newName`.
    static std::expected<void, QuelboError> renameItem(const QUrl &url, const QString &newName);
};
