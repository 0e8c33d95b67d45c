#pragma once

#include "QuelboFindReplaceError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>
#include <variant>

// One place a project-wide replace acts on: a whole file, or only the first
// match on one line of it.
struct QuelboReplaceTarget {
    QUrl fileURL;
    std::optional<qint64> line;
};

// What a project-wide replace needs of the window: the project folder and
// the file open in the editor with its current text, unsaved edits included.
struct QuelboProjectReplaceContext {
    QUrl projectURL;
    std::optional<QUrl> editorFileURL;
    QString editorText;
};

// The project-wide replace in two steps: plan reads and checks every target
// and computes the new texts without writing; apply writes them all or none.
// A failed apply puts back the bytes each written file held on disk when it
// was planned, never the editor's unsaved text.
class QuelboProjectReplace {
public:
    QuelboProjectReplace() = delete;

    struct FileChange {
        QUrl fileURL;           // standardized
        bool isEditorFile = false;
        bool existedOnDisk = true;
        QByteArray diskBytes;   // what the file held when planned
        QString newText;
        qint64 count = 0;
    };

    // A refusal, or the file system's words when a file would not be written.
    struct Failure {
        std::variant<QuelboFindReplaceError, QString> reason;

        std::optional<QuelboFindReplaceError> refusal() const;
        QString description() const;
    };

    struct Plan {
        QList<FileChange> files; // only files with at least one replacement, in target order
        qint64 count = 0;
        // The file open in the editor and the text planned from, when there was one.
        std::optional<QUrl> editorFileURL;
        QString editorText;
    };

    static std::expected<Plan, Failure> plan(const QuelboProjectReplaceContext &context,
                                                            const QString &query, const QString &replacement,
                                                            const QList<QuelboReplaceTarget> &targets);

    // Writes the planned files in order, each other than the editor's first
    // checked against its planned bytes (or, planned as new, for still being
    // absent). The number of replacements made.
    static std::expected<qint64, Failure> apply(const Plan &plan);

    // A file's text as strict UTF-8; a byte-order mark stays in the text so
    // that writing it back keeps the file's bytes.
    static std::optional<QString> decodedUTF8(const QByteArray &bytes);
};
