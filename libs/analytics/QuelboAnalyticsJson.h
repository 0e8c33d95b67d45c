#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

// The library's JSON writing: members sorted by name, compact, UTF-8, and a
// solidus inside a string written as "\/". Callers give member names already
// in snake case (the library's key rule) and leave absent optionals out.
QByteArray encodeAnalyticsValue(const QJsonObject &object);

// The reading key rule: snake_case member names become camelCase; names
// without underscores stay as they are. Applied to the top level only.
QString camelCaseKey(const QString &key);
// The writing key rule: camelCase field names become snake_case.
QString snakeCaseKey(const QString &key);
// Member names as the records' field lists spell them (snake case), after
// the reading rule: "event_id" and "eventId" both read as "event_id".
QJsonObject recordKeys(const QJsonObject &object);

// 2024-05-01T12:34:56.789Z
QString iso8601(const QDateTime &date);
