#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <expected>

// The part of coverage.py's JSON report that the coverage overlay reads.
struct QuelboCoverageJSONReport {
    struct FileReport {
        QList<qint64> executedLines;
        QList<qint64> missingLines;
        QList<QList<qint64>> missingBranches; // [from-line, to-line] per branch not taken

        // Every list may be missing (then empty).
        static std::expected<FileReport, QString> fromJson(const QJsonObject &object);
        bool operator==(const FileReport &) const = default;
    };

    QMap<QString, FileReport> files; // keyed by the path as the report gives it

    // "files" is required.
    static std::expected<QuelboCoverageJSONReport, QString> fromJson(const QJsonObject &object);
};
