/*
 * Merges what the settings sheet returned into a copy of the project record and hands that copy
 * back; nothing is saved here. Interpreter and run choices go in only when their changed flags are
 * set, while the terminal folder, the language server switch and the task arguments are taken each
 * time. Both ways out pass through the task argument filter.
 */
#include "QuelboProjectSettingsRecord.h"

namespace QuelboProjectSettingsRecord {

namespace {

// Replaces the whole map, so a task the result leaves out loses its old arguments. For example,
// test with "-q", ruff with an empty list and an unlisted key leave only test.
QuelboProject withTaskArguments(QuelboProject record, const QuelboProjectSettingsResult &result)
{
    static const QStringList kept = {QStringLiteral("compile"), QStringLiteral("test"), QStringLiteral("ruff"),
                                     QStringLiteral("mypy"), QStringLiteral("analyze")};
    QMap<QString, QStringList> arguments;
    for (auto it = result.projectTaskArguments.cbegin(); it != result.projectTaskArguments.cend(); ++it)
        if (kept.contains(it.key()) && !it.value().isEmpty())
            arguments.insert(it.key(), it.value());
    record.projectTaskArguments = arguments;
    return record;
}

} // namespace

QuelboProject applied(QuelboProject record, const QuelboProjectSettingsResult &result, const std::optional<QString> &projectRoot)
{
    // The interpreter and the run target as the record has them now, unless
    // the user changed them in the sheet.
    if (result.interpreterChanged) {
        record.interpreterMode = result.interpreterMode;
        const QString custom = result.customInterpreterPath.trimmed();
        record.customInterpreterPath = custom.isEmpty() ? std::nullopt : std::optional<QString>(custom);
    }
    const QString terminal = result.terminalWorkingDirectoryPath.trimmed();
    record.terminalWorkingDirectoryPath = terminal.isEmpty() ? projectRoot : std::optional<QString>(terminal);
    record.languageServerEnabled = result.languageServerEnabled;

    if (!result.runConfigurationsChanged)
        return withTaskArguments(std::move(record), result);
    record.runConfigurations = result.runConfigurations;
    // The active id may name a configuration that is not in the list: with a and b listed and c
    // active, a is selected, and an empty list clears the selection.
    const bool known = std::any_of(result.runConfigurations.cbegin(), result.runConfigurations.cend(),
                                   [&](const QuelboRunConfiguration &c) { return c.id == result.activeRunConfigurationID; });
    if (known)
        record.lastRunConfigurationID = result.activeRunConfigurationID;
    else if (!result.runConfigurations.isEmpty())
        record.lastRunConfigurationID = result.runConfigurations.first().id;
    else
        record.lastRunConfigurationID.reset();
    return withTaskArguments(std::move(record), result);
}

} // namespace QuelboProjectSettingsRecord
