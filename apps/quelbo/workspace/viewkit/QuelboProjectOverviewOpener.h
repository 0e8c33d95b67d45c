#pragma once

#include <functional>

class QWidget;
class QuelboWorkspaceSession;

// How the window's controls open the project overview of its project: the
// project views register it at start-up; without it, nothing offers it.
// Main thread only.
namespace QuelboProjectOverviewOpener {

using Open = std::function<void(QuelboWorkspaceSession &, QWidget *projectWindow)>;

inline Open &registered()
{
    static Open open;
    return open;
}

} // namespace QuelboProjectOverviewOpener
