/*
 * Derives the texts shown for a run configuration from its stored fields, without changing them.
 * runsModule decides between the module and the script wording, effectiveArguments supplies the
 * arguments for both the command line and the details, and detailText assembles the pieces into
 * one multi-line text.
 */
#include "apps/quelbo/project/QuelboProjectTextFormatting.h"
#include "apps/quelbo/project/QuelboRunConfiguration.h"

QString QuelboRunConfiguration::displayName() const
{
    if (name != QStringLiteral("Current Editor"))
        return name;
    if (scriptRelativePath)
        return *scriptRelativePath;
    // Only the last path part is kept: "/work/app/main.py" gives "main.py".
    if (scriptPath)
        return scriptPath->section(QLatin1Char('/'), -1);
    return name;
}

bool QuelboRunConfiguration::runsModule() const
{
    // A module name of only white space counts as none, so such a configuration is described by
    // its script.
    return moduleName && !moduleName->trimmed().isEmpty();
}

QString QuelboRunConfiguration::targetText() const
{
    if (runsModule()) {
        const QStringList args = effectiveArguments();
        const QString command = QStringLiteral("python -m ") + moduleName->trimmed();
        return args.isEmpty() ? command : command + QLatin1Char(' ') + shellJoinedArguments(args);
    }
    return scriptRelativePath.value_or(scriptPath.value_or(name));
}

QStringList QuelboRunConfiguration::effectiveArguments() const
{
    // Module "streamlit" with script "app.py" and argument "--quiet" gives "run", "app.py",
    // "--quiet". Without a project-relative path nothing is put in front, and an unset moduleName
    // compares unequal to the text.
    if (moduleName == QStringLiteral("streamlit") && scriptRelativePath)
        return QStringList{QStringLiteral("run"), *scriptRelativePath} + arguments;
    return arguments;
}

QString QuelboRunConfiguration::environmentSummary() const
{
    const auto n = environmentVariables.size();
    return QString::number(n) + QStringLiteral(" variable") + (n == 1 ? QString() : QStringLiteral("s"));
}

QString QuelboRunConfiguration::detailText(bool isDetectedEntryPoint, const std::optional<QString> &defaultWorkingDirectory,
                                           bool showsFullEnvironment) const
{
    QStringList lines;
    lines << QStringLiteral("Source: ") +
                 (isDetectedEntryPoint ? QStringLiteral("Detected project entry point")
                                       : QStringLiteral("Saved run configuration"));
    lines << QStringLiteral("Run configuration: ") + name;
    // The script line prefers scriptPath over the relative path, the reverse of targetText, so the
    // details show the fuller location when both are set.
    if (runsModule())
        lines << QStringLiteral("Runs: ") + targetText();
    else
        lines << QStringLiteral("Script: ") + scriptPath.value_or(scriptRelativePath.value_or(name));
    // The configuration's own folder wins over the default; with neither, the label stands with
    // nothing after it.
    lines << QStringLiteral("Working directory: ") + workingDirectoryPath.value_or(defaultWorkingDirectory.value_or(QString()));
    const auto args = effectiveArguments();
    if (!args.isEmpty())
        lines << QStringLiteral("Arguments: ") + shellJoinedArguments(args);
    if (!environmentVariables.isEmpty()) {
        if (showsFullEnvironment)
            lines << QStringLiteral("Environment:\n") + environmentVariablesText(environmentVariables);
        else
            lines << QStringLiteral("Environment: ") + environmentSummary();
    }
    return lines.join(QLatin1Char('\n'));
}
