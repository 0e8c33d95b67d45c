/*
 * Turns a finished task record into the strings and the colour choice that views show. Titles come
 * from switches over the task kind, and the record's methods join them with the exit code, the
 * time and the optional fields that hold a value. The diagnostics methods share one severity
 * ranking, so counts, words and colour agree on what is an error.
 */
#include "apps/quelbo/project/QuelboProjectTaskRecord.h"
#include "apps/quelbo/project/QuelboProjectTextFormatting.h"

#include <QLocale>

QString quelboProjectTaskTitle(QuelboProjectTask task)
{
    // There is no default case, so a compiler that checks enum switches can report a task added
    // without a title; a value outside the enumerators ends at the null string below.
    switch (task) {
    case QuelboProjectTask::compile:
        return QStringLiteral("Compile Project");
    case QuelboProjectTask::test:
        return QStringLiteral("Run Tests");
    case QuelboProjectTask::ruff:
        return QStringLiteral("Ruff Check");
    case QuelboProjectTask::mypy:
        return QStringLiteral("Mypy Check");
    case QuelboProjectTask::analyze:
        return QStringLiteral("Analyze Project");
    case QuelboProjectTask::package:
        return QStringLiteral("Build Package");
    }
    return {};
}

QString quelboProjectTaskShortTitle(QuelboProjectTask task)
{
    switch (task) {
    case QuelboProjectTask::compile:
        return QStringLiteral("Build");
    case QuelboProjectTask::test:
        return QStringLiteral("Test");
    case QuelboProjectTask::ruff:
        return QStringLiteral("Ruff");
    case QuelboProjectTask::mypy:
        return QStringLiteral("Mypy");
    case QuelboProjectTask::analyze:
        return QStringLiteral("Analyze");
    case QuelboProjectTask::package:
        return QStringLiteral("Package");
    }
    return {};
}

namespace {

QString finishTime(const QDateTime &date)
{
    // The conversion to local time must come before the date is dropped. The text holds just the
    // clock time, in the user's system locale, so it doesn't tell one day from another.
    return QLocale::system().toString(date.toLocalTime().time(), QLocale::ShortFormat);
}

// Ignores case and folds every other severity, even an empty one, into rank 2. Callers use the
// rank as an index into arrays of three, so a new rank needs wider arrays there.
int severityRank(const QuelboProjectDiagnostic &d)
{
    const QString s = d.severity.toLower();
    if (s == QStringLiteral("error"))
        return 0;
    if (s == QStringLiteral("warning"))
        return 1;
    return 2;
}

} // namespace

QString QuelboProjectTaskRecord::summaryText() const
{
    // Stopped wins over ok: a record with both true reads "Stopped". An absent value counts as not
    // stopped.
    const bool wasStopped = stopped.value_or(false);
    QString text = quelboProjectTaskShortTitle(task) + QLatin1Char(' ') +
                   (wasStopped ? QStringLiteral("Stopped") : ok ? QStringLiteral("OK") : QStringLiteral("Failed")) +
                   QStringLiteral(", exit ") + QString::number(exitCode);
    // A test task with ok false, exit code 1 and a duration of 2.4 reads "Test Failed, exit 1, 2.4
    // s" and then the time.
    if (duration)
        text += QStringLiteral(", ") + formattedDuration(*duration);
    return text + QStringLiteral(", ") + finishTime(finishedAt);
}

QString QuelboProjectTaskRecord::detailText() const
{
    const bool wasStopped = stopped.value_or(false);
    QStringList lines;
    lines << quelboProjectTaskTitle(task) + QLatin1Char(' ') +
                 (wasStopped ? QStringLiteral("stopped") : ok ? QStringLiteral("completed") : QStringLiteral("failed"));
    lines << QStringLiteral("Exit code: ") + QString::number(exitCode);
    lines << QStringLiteral("Finished: ") + finishTime(finishedAt);
    if (duration)
        lines << QStringLiteral("Duration: ") + formattedDuration(*duration);
    if (pythonExecutable)
        lines << QStringLiteral("Python: ") + *pythonExecutable;
    if (virtualEnvironment)
        lines << QStringLiteral(".venv: ") + *virtualEnvironment;
    if (arguments && !arguments->isEmpty())
        lines << QStringLiteral("Arguments: ") + shellJoinedArguments(*arguments);
    if (commandLine)
        lines << QStringLiteral("Command: ") + *commandLine;
    // The leading line break, added to the one from join, puts a blank line before each preview.
    if (stdoutPreview)
        lines << QStringLiteral("\nstdout:\n") + *stdoutPreview;
    if (stderrPreview)
        lines << QStringLiteral("\nstderr:\n") + *stderrPreview;
    return lines.join(QLatin1Char('\n'));
}

QString QuelboProjectTaskRecord::diagnosticsSummary() const
{
    if (!diagnostics || diagnostics->isEmpty())
        return QStringLiteral("No diagnostics");
    // Indexed by rank. One error, two warnings and one note give {1, 2, 1} and "1 error, 2
    // warnings, 1 info"; the list isn't empty here, so at least one part results.
    int counts[3] = {0, 0, 0};
    for (const auto &d : *diagnostics)
        ++counts[severityRank(d)];
    QStringList parts;
    if (counts[0] > 0)
        parts << QString::number(counts[0]) + QStringLiteral(" error") + (counts[0] == 1 ? QString() : QStringLiteral("s"));
    if (counts[1] > 0)
        parts << QString::number(counts[1]) + QStringLiteral(" warning") +
                     (counts[1] == 1 ? QString() : QStringLiteral("s"));
    if (counts[2] > 0)
        parts << QString::number(counts[2]) + QStringLiteral(" info");
    return parts.join(QStringLiteral(", "));
}

QString QuelboProjectTaskRecord::diagnosticsDetail() const
{
    if (!diagnostics || diagnostics->isEmpty())
        return QStringLiteral("No diagnostics.");
    static const QString words[3] = {QStringLiteral("Error"), QStringLiteral("Warning"), QStringLiteral("Info")};
    QStringList lines;
    // Shows the first eight in stored order, not by severity, so an error in ninth place is seen
    // only in the closing count: 11 diagnostics give eight lines and "+3 more".
    for (qsizetype i = 0; i < diagnostics->size() && i < 8; ++i) {
        const auto &d = (*diagnostics)[i];
        // Without a relative path the last path component stands in, so "/a/b/mod.py" becomes
        // "mod.py".
        const QString place = d.relativePath ? *d.relativePath : d.filePath.section(QLatin1Char('/'), -1);
        QString line = words[severityRank(d)] + QStringLiteral(": ") + place + QLatin1Char(':') +
                       QString::number(d.line) + QLatin1Char(':') + QString::number(d.column) + QLatin1Char(' ') +
                       d.message;
        if (d.rule && !d.rule->isEmpty())
            line += QStringLiteral(" (") + *d.rule + QLatin1Char(')');
        lines << line;
    }
    if (diagnostics->size() > 8)
        lines << QStringLiteral("+%1 more").arg(diagnostics->size() - 8);
    return lines.join(QLatin1Char('\n'));
}

bool QuelboProjectTaskRecord::diagnosticsColorIsRed() const
{
    if (!diagnostics)
        return false;
    for (const auto &d : *diagnostics)
        if (severityRank(d) == 0)
            return true;
    return false;
}
