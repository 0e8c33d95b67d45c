#pragma once

#include <QString>

#include <functional>
#include <optional>

// The free-standing save dialog that asks where to keep the Helper
// installer; the window behind it stays usable. Answers once: a path, or
// nothing when the user declined.
void chooseHelperInstallerDestination(const QString &suggested, std::function<void(std::optional<QString>)> answer);
