#pragma once

#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Files renamed, moved or deleted in the project: what is kept per file, by
// standardized path, follows them; a file mapped to nothing loses its entry.
using QuelboFileMap = std::function<std::optional<QUrl>(const QUrl &)>;

template <class V>
void quelboRemapPerFile(QHash<QString, V> &hash, const QuelboFileMap &map)
{
    QHash<QString, V> moved;
    for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
        if (auto to = map(QUrl::fromLocalFile(it.key())))
            moved.insert(QuelboTextUtil::standardizedPath(*to), it.value());
    }
    hash = std::move(moved);
}
