/*
 * Builds the shell line that registers the MCP executable with an agent, refusing a path with
 * control characters before it is quoted, and the matching notice for a copied command.
 */
#include "QuelboMCPRegistrationCommand.h"

QString quelboShellSingleQuoted(const QString &text)
{
    QString quoted = text;
    // A single quote can't be escaped inside single quotes, so each one closes the word, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

std::expected<QString, QString> quelboMCPRegistrationCommand(QuelboCodingAgent agent, const QString &path)
{
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control)
            return std::unexpected(QStringLiteral("The MCP executable path contains a control character, so no command was copied."));
    }
    const QString prefix = agent == QuelboCodingAgent::codex ? QStringLiteral("codex mcp add quelbo -- ")
                                                             : QStringLiteral("claude mcp add --scope user quelbo -- ");
    return prefix + quelboShellSingleQuoted(path) + QStringLiteral(" --mcp");
}

QString quelboMCPCommandCopiedText(QuelboCodingAgent agent)
{
    return agent == QuelboCodingAgent::codex ? QStringLiteral("Codex command copied") : QStringLiteral("Claude command copied");
}
