/*
 * Turns three yes-or-no answers of the Helper's model into the one state to show. The first yes
 * decides, so the order of the checks matters: enabled is asked before installed, and the
 * connection only when neither holds.
 */
#include "QuelboMCPPaneState.h"

#include "apps/quelbo/preferences/model/QuelboHelperPreferenceModel.h"

QuelboMCPPaneState QuelboMCPPaneState::of(const QuelboHelperPreferenceModel &model)
{
    const QString notInstalled = QStringLiteral("MCP server is not installed");
    const QString warning = QStringLiteral("exclamationmark.triangle.fill");
    if (model.isMCPEnabled())
        return {Kind::enabled, QStringLiteral("checkmark.circle.fill"), QStringLiteral("MCP server is enabled"),
                QStringLiteral("Ready for Claude and Codex; launched only on demand.")};
    if (model.isMCPInstalled())
        return {Kind::disabled, QStringLiteral("pause.circle.fill"), QStringLiteral("MCP server is disabled"),
                QStringLiteral("Disabled. All other Helper features remain available.")};
    // Nothing is installed at this point, so a connected Helper must be one without the
    // executable: the advice is to update it, not to install it.
    if (model.isConnected())
        return {Kind::notInstalledHelperConnected, warning, notInstalled,
                QStringLiteral("This Helper build does not include the MCP executable. Update Helper.")};
    return {Kind::notInstalledNoHelper, warning, notInstalled,
            QStringLiteral("Install Quelbo Helper, then return here and click Refresh.")};
}
