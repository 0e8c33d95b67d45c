#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// What a host tells the chat panel about its project window; every field
// may be absent.
struct QuelboAssistantContext {
    std::optional<QUrl> projectURL;
    std::optional<QUrl> fileURL;
    std::optional<QString> currentFileContent;
    std::optional<QString> selectedText;
    std::optional<QString> projectOverview;

    bool operator==(const QuelboAssistantContext &) const = default;
};
