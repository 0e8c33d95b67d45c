#pragma once

#include <QString>

#include <expected>

// The desktop entry that makes the desktop start Quelbo for folders and
// for "quelbo:" links (x-scheme-handler/quelbo). Written on launch when it
// is missing or names another program.
namespace QuelboDesktopEntry {

inline constexpr const char *fileName = "quelbo.desktop";

// $XDG_DATA_HOME/applications/quelbo.desktop.
QString defaultPath();
// The entry's text for the given executable.
QString text(const QString &executablePath);
// Writes the entry for this program at path unless it is already current.
std::expected<void, QString> install(const QString &path);
std::expected<void, QString> install(const QString &path, const QString &executablePath);

} // namespace QuelboDesktopEntry
