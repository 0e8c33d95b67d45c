#pragma once

#include <QObject>

#include <functional>

// Starts Docker Desktop on this system: its "docker-desktop" user service,
// asked of systemd with an argument list (no shell) and without waiting for
// the service to come up. `done` hears, on the main thread and only while
// `context` lives, whether the request was accepted; a missing service, a
// missing systemctl or a refusal are all "not accepted".
namespace QuelboDockerDesktopLauncher {

void launch(QObject *context, std::function<void(bool accepted)> done);

} // namespace QuelboDockerDesktopLauncher
