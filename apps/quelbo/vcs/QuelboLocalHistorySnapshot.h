#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One saved version of a file as the local-history store lists it. The store
// leaves `content` absent; whoever reads the snapshot's text fills it in.
struct QuelboLocalHistorySnapshot {
    QString contentHash;
    QDateTime savedAt;
    std::optional<QString> content;
    // Who wrote this version when it was not a save ("Assistant edit", say);
    // empty for a save.
    QString label;

    const QString &id() const { return contentHash; }
    bool operator==(const QuelboLocalHistorySnapshot &) const = default;
};
