#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

#include <optional>

// The text last read from or written to disk, per file, to tell unsaved changes
// by content rather than by counting edits.
struct QuelboDocumentDirtyTracker {
    QHash<QString, QString> persistedContents; // keyed by standardized path

    void recordPersistedContents(const QString &text, const QUrl &fileURL);
    // Exact comparison first (one pass per keystroke); canonical equivalence is
    // checked only when the texts differ.
    bool isDirty(const QString &text, const QUrl &fileURL) const;
};

// Which document state a save was started for.
struct QuelboDocumentSaveSnapshot {
    QUrl fileURL;
    qint64 editGeneration = 0;

    bool matches(const std::optional<QUrl> &currentFileURL, qint64 currentGeneration) const;
};
