#pragma once

#include <QString>

#include <expected>

// Opening the application at login: an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/quelbo.desktop) that the desktop session
// starts. The entry is the whole registration, so its presence is the state.
namespace QuelboLoginItem {

// Where the entry lives.
QString entryPath();
// Whether the application is registered to open at login: the entry exists
// and is not switched off (Hidden=true, or the GNOME flag false).
bool isEnabled(const QString &path = entryPath());
// The entry's text for an executable; an error for a path that cannot be
// written into an Exec line (control characters).
std::expected<QString, QString> entryText(const QString &executablePath);
// Writes (on) or removes (off) the entry for the given executable.
std::expected<void, QString> setEnabled(bool enabled, const QString &executablePath, const QString &path = entryPath());

} // namespace QuelboLoginItem
