#pragma once

#include <QUrl>

#include <optional>

class QuelboFreeFileName {
public:
    QuelboFreeFileName() = delete;
    // The wanted URL when nothing is there, else the first free of
    // base_1, base_2, … with the extension kept.
    static std::optional<QUrl> uniqueFileUrl(const QUrl &wanted);
};
