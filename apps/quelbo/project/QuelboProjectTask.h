#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The project tasks; raw values are the case names.
enum class QuelboProjectTask { compile, test, ruff, mypy, analyze, package };

QString quelboProjectTaskRaw(QuelboProjectTask task);
std::optional<QuelboProjectTask> quelboProjectTaskFromRaw(const QString &raw);
QList<QuelboProjectTask> quelboProjectTaskAllCases();
// "Run Tests"; "Test". The short title of compile is "Build".
QString quelboProjectTaskTitle(QuelboProjectTask task);
QString quelboProjectTaskShortTitle(QuelboProjectTask task);
// The Python argument list of a task followed by the extra arguments.
QStringList quelboProjectTaskArguments(QuelboProjectTask task, const QStringList &extra);
