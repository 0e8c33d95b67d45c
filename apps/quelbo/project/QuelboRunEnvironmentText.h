#pragma once

#include <QList>
#include <QMap>
#include <QString>

// One variable of a run environment, where the environment is listed.
struct QuelboRunEnvironmentEntry {
    QString key;
    QString value;
    bool operator==(const QuelboRunEnvironmentEntry &) const = default;
};

// KEY=value lines read into variables. A line without "=", with an empty
// key, a key holding white space, or a NUL anywhere is invalid; blank lines
// are skipped; a later line wins for a key seen before.
struct QuelboRunEnvironmentParse {
    QMap<QString, QString> variables;
    // 1-based, ascending; CR LF counts as two breaks.
    QList<int> invalidLines;
    bool operator==(const QuelboRunEnvironmentParse &) const = default;
};

QuelboRunEnvironmentParse parseEnvironmentText(const QString &text);
// The variables as entries sorted by name.
QList<QuelboRunEnvironmentEntry> sortedEnvironmentEntries(const QMap<QString, QString> &variables);
