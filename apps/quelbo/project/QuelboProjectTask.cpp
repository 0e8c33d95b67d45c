/*
 * Maps project tasks to raw names and to the arguments that run them as Python modules. Reading a
 * raw name tries the listed cases through the same switch that writes it, so a new task needs an
 * entry in both switches and in the list.
 */
#include "apps/quelbo/project/QuelboProjectTask.h"

QString quelboProjectTaskRaw(QuelboProjectTask task)
{
    switch (task) {
    case QuelboProjectTask::compile:
        return QStringLiteral("compile");
    case QuelboProjectTask::test:
        return QStringLiteral("test");
    case QuelboProjectTask::ruff:
        return QStringLiteral("ruff");
    case QuelboProjectTask::mypy:
        return QStringLiteral("mypy");
    case QuelboProjectTask::analyze:
        return QStringLiteral("analyze");
    case QuelboProjectTask::package:
        return QStringLiteral("package");
    }
    return {};
}

std::optional<QuelboProjectTask> quelboProjectTaskFromRaw(const QString &raw)
{
    // The comparison is exact, so "Test" gives nullopt while "test" is found.
    for (auto t : quelboProjectTaskAllCases())
        if (quelboProjectTaskRaw(t) == raw)
            return t;
    return std::nullopt;
}

QList<QuelboProjectTask> quelboProjectTaskAllCases()
{
    return {QuelboProjectTask::compile, QuelboProjectTask::test, QuelboProjectTask::ruff,
            QuelboProjectTask::mypy, QuelboProjectTask::analyze, QuelboProjectTask::package};
}

QStringList quelboProjectTaskArguments(QuelboProjectTask task, const QStringList &extra)
{
    QStringList base;
    bool defaultsToDot = false;
    switch (task) {
    case QuelboProjectTask::compile:
        // The value after -x is a regular expression for paths that compileall leaves out; the
        // doubled backslashes reach Python as single ones and make the dots literal.
        base = {QStringLiteral("-m"), QStringLiteral("compileall"), QStringLiteral("-q"), QStringLiteral("-x"),
                QStringLiteral("\\.venv|\\.git|__pycache__"), QStringLiteral(".")};
        break;
    case QuelboProjectTask::test:
        base = {QStringLiteral("-m"), QStringLiteral("pytest")};
        break;
    case QuelboProjectTask::ruff:
        base = {QStringLiteral("-m"), QStringLiteral("ruff"), QStringLiteral("check")};
        defaultsToDot = true;
        break;
    case QuelboProjectTask::mypy:
        base = {QStringLiteral("-m"), QStringLiteral("mypy")};
        defaultsToDot = true;
        break;
    case QuelboProjectTask::analyze:
        base = {QStringLiteral("-m"), QStringLiteral("pyright"), QStringLiteral("--outputjson")};
        defaultsToDot = true;
        break;
    case QuelboProjectTask::package:
        base = {QStringLiteral("-m"), QStringLiteral("build")};
        break;
    }
    // The folder "." stands in only when nothing was passed: mypy with "src" runs on "src", and
    // without extras on ".". Even a lone option in extra drops the dot.
    if (defaultsToDot && extra.isEmpty())
        return base << QStringLiteral(".");
    return base + extra;
}
