#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Small text formatters shared by the project views and the records' texts.

// Arguments joined by spaces; an argument holding white space, a line break,
// a double quote or a backslash is quoted with \ and " escaped.
QString shellJoinedArguments(const QStringList &arguments);
// "250 ms", "2.4 s", "2m 5s".
QString formattedDuration(double seconds);
// One "NAME=value" line per variable, sorted by name.
QString environmentVariablesText(const QMap<QString, QString> &variables);
// "no tools", "a", "a and b", "a, b, and c".
QString naturalLanguageList(const QStringList &items);
// The first `limit` names joined by ", ", then ", +N more"; `emptyText` when
// there are none.
QString quelboLimitedNameList(const QStringList &names, int limit, const QString &emptyText);
// The first five names joined by ", ", then ", +N more"; "None" when empty.
QString summarizedNameList(const QStringList &names);
