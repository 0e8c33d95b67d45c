#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

#include <optional>

// How a text differs from the one an editor reported before it: its first
// `unchangedPrefix` and last `unchangedSuffix` characters are those of the
// text of revision `previousRevision`. Revisions are unique in the process,
// so a change that was never reported breaks the chain instead of misleading.
struct QuelboDocumentTextChange {
    qint64 previousRevision = 0;
    qint64 revision = 0;
    qsizetype unchangedPrefix = 0;
    qsizetype unchangedSuffix = 0;
};

// The text last read from or written to disk, per file, to tell unsaved changes
// by content rather than by counting edits.
struct QuelboDocumentDirtyTracker {
    QHash<QString, QString> persistedContents; // keyed by standardized path

    void recordPersistedContents(const QString &text, const QUrl &fileURL);
    // Exact comparison, canonically equivalent texts counting as equal. Only
    // the span between the common prefix and suffix is looked at closely.
    bool isDirty(const QString &text, const QUrl &fileURL) const;
    // The same for an editor that says where its text changed since the text
    // it reported last: the ends already known to match the saved text are
    // not compared again, so a keystroke costs about the size of the edit,
    // not of the document.
    bool isDirty(const QString &text, const QUrl &fileURL, const std::optional<QuelboDocumentTextChange> &change) const;

private:
    // What the last comparison of a file found: how many characters at each
    // end of the text of `revision` equal the saved text `baseline` (a shared
    // copy, which also keeps its buffer's address from being reused).
    struct Comparison {
        QString baseline;
        std::optional<qint64> revision;
        qsizetype prefix = 0;
        qsizetype suffix = 0;
    };
    mutable QHash<QString, Comparison> comparisons_;
};

// Which document state a save was started for.
struct QuelboDocumentSaveSnapshot {
    QUrl fileURL;
    qint64 editGeneration = 0;

    bool matches(const std::optional<QUrl> &currentFileURL, qint64 currentGeneration) const;
};
