#include "QuelboProjectSettingsRecord.h"

namespace QuelboProjectSettingsRecord {

QuelboProject applied(QuelboProject record, const QuelboProjectSettingsResult &result, const std::optional<QString> &projectRoot)
{
    record.interpreterMode = result.interpreterMode;
    const QString custom = result.customInterpreterPath.trimmed();
    record.customInterpreterPath = custom.isEmpty() ? std::nullopt : std::optional<QString>(custom);
    const QString terminal = result.terminalWorkingDirectoryPath.trimmed();
    record.terminalWorkingDirectoryPath = terminal.isEmpty() ? projectRoot : std::optional<QString>(terminal);
    record.languageServerEnabled = result.languageServerEnabled;

    record.runConfigurations = result.runConfigurations;
    const bool known = std::any_of(result.runConfigurations.cbegin(), result.runConfigurations.cend(),
                                   [&](const QuelboRunConfiguration &c) { return c.id == result.activeRunConfigurationID; });
    if (known)
        record.lastRunConfigurationID = result.activeRunConfigurationID;
    else if (!result.runConfigurations.isEmpty())
        record.lastRunConfigurationID = result.runConfigurations.first().id;
    else
        record.lastRunConfigurationID.reset();

    static const QStringList kept = {QStringLiteral("compile"), QStringLiteral("test"), QStringLiteral("ruff"),
                                     QStringLiteral("mypy"), QStringLiteral("analyze")};
    QMap<QString, QStringList> arguments;
    for (auto it = result.projectTaskArguments.cbegin(); it != result.projectTaskArguments.cend(); ++it)
        if (kept.contains(it.key()) && !it.value().isEmpty())
            arguments.insert(it.key(), it.value());
    record.projectTaskArguments = arguments;
    return record;
}

} // namespace QuelboProjectSettingsRecord
