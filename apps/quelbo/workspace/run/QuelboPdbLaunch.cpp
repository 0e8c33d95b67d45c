/*
 * Builds the text typed into a shell to debug a program with pdb. The first line is read by the
 * shell and starts the program; the lines after it are read by pdb once it is running, so their
 * order matters. Every path goes through canonicalFilePath, and one with a line break ends the
 * build with a message instead of a text.
 */
#include "QuelboPdbLaunch.h"

#include "QuelboConsoleProtocol.h"

#include <QFileInfo>

#include <algorithm>

namespace QuelboPdbLaunch {

namespace {

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// The break is written out as a visible \r or \n, so the message itself stays on one line.
QString lineBreakRefusal(const QString &path)
{
    return QStringLiteral("Debug cannot start: the path \u201C%1\u201D contains a line break, which pdb cannot read.")
        .arg(QString(path).replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n")));
}

} // namespace

QString canonicalFilePath(const QUrl &fileURL)
{
    const QString path = fileURL.toLocalFile();
    const QString resolved = QFileInfo(path).canonicalFilePath();
    // Qt returns an empty string for a file that does not exist, hence the fallback.
    return resolved.isEmpty() ? path : resolved;
}

std::expected<LaunchText, QString> launchText(const QuelboConfiguredExecution &execution, const QString &interpreterPath,
                                              const QUrl &projectURL, const QList<QuelboBookmark> &breakpoints,
                                              const QMap<QString, QString> &interpreterVariables)
{
    using QuelboConsoleProtocol::shellQuoted;
    LaunchText launch;

    QStringList names = execution.configuration.environmentVariables.keys();
    // Sorted, so the same configuration gives the same command line each time.
    std::sort(names.begin(), names.end());
    QStringList assignments;
    for (const QString &name : names) {
        // The name stands unquoted before the equals sign, where the shell would read other
        // characters as syntax. Only the value is quoted.
        if (!QuelboConsoleProtocol::isEnvironmentVariableName(name)) {
            launch.skippedNames << name;
            continue;
        }
        assignments << name + u'=' + shellQuoted(execution.configuration.environmentVariables.value(name));
    }
    QStringList arguments;
    for (const QString &argument : execution.configuration.arguments)
        arguments << shellQuoted(argument);

    const QString target = canonicalFilePath(execution.targetURL);
    // The target is checked for a module configuration too, although the command then names the
    // module.
    for (const QString &path : {interpreterPath, target})
        if (hasLineBreak(path))
            return std::unexpected(lineBreakRefusal(path));
    // A module configuration runs its module under pdb, as a run does with `-m`.
    const auto &module = execution.configuration.moduleName;
    const QString program = module && !module->isEmpty() ? QStringLiteral("-m ") + shellQuoted(*module) : shellQuoted(target);
    QStringList command{QStringLiteral("env"), QuelboConsoleProtocol::interpreterAssignments(interpreterVariables),
                        assignments.join(u' '), shellQuoted(interpreterPath), QStringLiteral("-m pdb"),
                        program, arguments.join(u' ')};
    // Empty parts, such as no assignments, would otherwise leave double spaces in the joined
    // command.
    command.removeAll(QString());

    // The shell echoes the line it is given: the marker printed before the
    // program starts tells where that echo ends. It is typed in two halves,
    // so the echo does not hold it whole.
    const QString &marker = QuelboConsoleProtocol::executionBeginMarker;
    // An odd length works as well: 7 characters split into 3 and 4, and printf joins them again.
    const qsizetype half = marker.size() / 2;
    const QString printMarker = QStringLiteral("printf '%s%s' ") + shellQuoted(marker.left(half)) + u' '
                                + shellQuoted(marker.mid(half)) + QStringLiteral("; ");
    QStringList lines{printMarker + command.join(u' ')};
    const QString project = canonicalFilePath(projectURL);
    for (const QuelboBookmark &breakpoint : breakpoints) {
        const QString file = canonicalFilePath(QUrl::fromLocalFile(project + u'/' + breakpoint.relativePath));
        if (hasLineBreak(file))
            return std::unexpected(lineBreakRefusal(file));
        lines << QStringLiteral("break ") + file + u':' + QString::number(breakpoint.line);
    }
    // Without breakpoints no continue is sent, so pdb waits at its first prompt.
    if (!breakpoints.isEmpty())
        lines << QStringLiteral("continue");
    launch.text = lines.join(u'\r') + u'\r';
    return launch;
}

} // namespace QuelboPdbLaunch
