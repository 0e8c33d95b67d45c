#pragma once

#include "QuelboBookmark.h"
#include "QuelboDebugLocation.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The window's visual debugger as the workspace model reaches it: the
// breakpoints of the next launch and two callbacks. This base is the idle
// debugger with no session (it only keeps the breakpoints); the run
// orchestration's debugger derives from it and sends breakpoint changes to a
// live session.
class QuelboDebugSessionModel {
public:
    virtual ~QuelboDebugSessionModel() = default;

    // Called with the new stop location, or none when it no longer stops.
    std::function<void(const std::optional<QuelboDebugLocation> &)> onLocationChange;
    // Called once when a session ends, with its closing message or none.
    std::function<void(const std::optional<QString> &)> onSessionEnd;

    // Keeps the project's breakpoints for the next launch; a live session
    // also receives the changed file's breakpoints.
    virtual void updateBreakpoints(const QList<QuelboBookmark> &breakpoints, const QUrl &fileURL)
    {
        Q_UNUSED(fileURL);
        breakpoints_ = breakpoints;
    }

    const QList<QuelboBookmark> &launchBreakpoints() const { return breakpoints_; }

protected:
    QList<QuelboBookmark> breakpoints_;
};
