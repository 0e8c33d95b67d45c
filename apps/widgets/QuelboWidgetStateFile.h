#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The widgets' own copy of the record the application keeps in
// widget-state.json: the project it opened last and when it wrote that.
// The file holds one JSON object, {"projectName": string, "updatedAt":
// seconds since 2001-01-01 00:00:00 UTC}; both keys are required with
// those types, other keys are ignored.
struct QuelboWidgetStateReading;

struct QuelboWidgetStateFile {
    QString projectName;
    QDateTime updatedAt;

    enum class Outcome { unavailable, failed, succeeded };

    // Where the application writes the file:
    // $XDG_DATA_HOME/Quelbo/widget-state.json. None when
    // there is no data folder.
    static std::optional<QString> location();
    // Decodes the file's bytes; none for anything but a complete record.
    static std::optional<QuelboWidgetStateFile> decode(const QByteArray &json);
    // Reads the whole file at `path` (none: no location) and decodes it;
    // while there is none, the one earlier versions kept in a nested folder
    // beside it.
    // Blocks on the file; writes one log line: "read_unavailable" when the
    // file cannot be read, "read_failed" when it does not decode,
    // "read_succeeded" otherwise.
    static QuelboWidgetStateReading read(const std::optional<QString> &path);
};

// The outcome of one read of the state file and the record it gave, if any.
struct QuelboWidgetStateReading {
    QuelboWidgetStateFile::Outcome outcome = QuelboWidgetStateFile::Outcome::unavailable;
    std::optional<QuelboWidgetStateFile> record;
};
