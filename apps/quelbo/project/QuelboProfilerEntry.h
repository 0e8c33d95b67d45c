#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One row of a profile: a function with its call counts and times.
struct QuelboProfilerEntry {
    QString file;
    qint64 line = 0;
    QString function;
    qint64 calls = 0;
    qint64 primitiveCalls = 0;
    double totalTime = 0;
    double cumulativeTime = 0;

    // Every key is required.
    static std::optional<QuelboProfilerEntry> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    bool operator==(const QuelboProfilerEntry &) const = default;
};
