#pragma once

#include <QString>

#include <optional>

struct QuelboProjectSnapshot;

// The words for Quelbo Helper's state as one project sees it, built from
// the project's snapshot alone.
struct QuelboHelperStatusPresentation {
    QString overviewText;     // "On 1.4.0", or the snapshot's "On" / "Off"
    QString statusStripText;  // "Helper: " + overviewText
    QString sidebarBadgeText; // "Helper " + the snapshot's status, never a version
    QString help;             // several lines
    std::optional<QString> versionText;
    bool isAvailable = false;
    bool isLoading = false;

    explicit QuelboHelperStatusPresentation(const QuelboProjectSnapshot &snapshot);

    // The version of a connected Helper, trimmed; nothing when the Helper
    // is not available or reported none.
    static std::optional<QString> connectedVersion(const QuelboProjectSnapshot &snapshot);
};
