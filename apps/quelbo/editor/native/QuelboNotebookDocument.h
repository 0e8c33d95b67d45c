#pragma once

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// The parts of a Jupyter notebook the preview shows. Decoded only, never
// written; unknown keys are ignored.

// A text given as one string or as a list of strings joined with nothing
// between them (notebook lines carry their own line ends).
struct QuelboNotebookSource {
    QString text;
    static std::expected<QuelboNotebookSource, QString> fromJson(const QJsonValue &value, const QString &key);
    bool operator==(const QuelboNotebookSource &) const = default;
};

struct QuelboNotebookOutput {
    QString outputType;
    std::optional<QString> name;
    std::optional<QuelboNotebookSource> text;
    // MIME type to value. A value that is neither text nor a list of texts
    // (a JSON object such as application/json) is kept as its JSON text, so
    // one rich output does not hide the whole notebook.
    std::optional<QMap<QString, QuelboNotebookSource>> data;
    std::optional<QString> errorName;
    std::optional<QString> errorValue;
    std::optional<QStringList> traceback;

    static std::expected<QuelboNotebookOutput, QString> fromJson(const QJsonValue &value);
    // The text shown under any image: text, else "text/plain", else an error's
    // traceback or name and value; none when there is nothing to show.
    std::optional<QString> displayText() const;
    bool operator==(const QuelboNotebookOutput &) const = default;
};

struct QuelboNotebookCell {
    QString cellType;
    QuelboNotebookSource source;
    std::optional<qint64> executionCount;
    std::optional<QList<QuelboNotebookOutput>> outputs;

    static std::expected<QuelboNotebookCell, QString> fromJson(const QJsonValue &value);
    bool operator==(const QuelboNotebookCell &) const = default;
};

struct QuelboNotebookDocument {
    QList<QuelboNotebookCell> cells;
    qint64 notebookFormat = 4;

    static std::expected<QuelboNotebookDocument, QString> fromJson(const QByteArray &bytes);
    bool operator==(const QuelboNotebookDocument &) const = default;
};

namespace QuelboNotebookLoading {
// 20 MiB; a file of exactly this size is still read.
inline constexpr qint64 maximumBytes = 20971520;
QString tooLargeMessage();
// Reads and decodes a notebook file (any thread).
std::expected<QuelboNotebookDocument, QString> readNotebook(const QString &path);
} // namespace QuelboNotebookLoading
