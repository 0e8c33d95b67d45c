#pragma once

#include <QString>

class QuelboHelperPreferenceModel;

// The MCP server's state as the MCP pane's status row shows it.
struct QuelboMCPPaneState {
    enum class Kind { enabled, disabled, notInstalledHelperConnected, notInstalledNoHelper };
    Kind kind = Kind::notInstalledNoHelper;
    QString symbol;
    QString title;
    QString detail;

    static QuelboMCPPaneState of(const QuelboHelperPreferenceModel &model);
};
