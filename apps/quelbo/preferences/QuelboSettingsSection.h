#pragma once

#include <QList>
#include <QString>

#include <optional>

// The sections of the settings window. They are asked for by their raw
// values ("general", "support", …) from links and other windows; two of them
// ("shortcuts", "files") have no row of their own and open Editing.
enum class QuelboSettingsSection {
    general,
    appearance,
    editor,
    shortcuts,
    files,
    workspace,
    aiProviders,
    helper,
    mcp,
    versionControl,
    support,
};

namespace QuelboSettingsSections {
QString rawValue(QuelboSettingsSection section);
// Exact, case-sensitive match of a raw value; none for any other text.
std::optional<QuelboSettingsSection> fromRawValue(const QString &raw);
QList<QuelboSettingsSection> allCases();
QString title(QuelboSettingsSection section);
// The icon name (through QuelboIcons) of the section's sidebar row.
QString iconName(QuelboSettingsSection section);
// The rows of the sidebar, in order.
QList<QuelboSettingsSection> sidebar();
// The section whose pane shows a request: "shortcuts" and "files" open Editing.
QuelboSettingsSection shownFor(QuelboSettingsSection section);
} // namespace QuelboSettingsSections
