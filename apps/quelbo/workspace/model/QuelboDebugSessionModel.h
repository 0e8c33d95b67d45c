#pragma once

#include "QuelboBookmark.h"
#include "QuelboDebugLocation.h"

#include <QFuture>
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

    // Starting, running or paused: a session is live.
    virtual bool isSessionActive() const { return false; }
    virtual bool isPaused() const { return false; }
    // Ends a live session; the future finishes once it has ended.
    virtual QFuture<void> stop() { return QtFuture::makeReadyFuture(); }

protected:
    QList<QuelboBookmark> breakpoints_;
};
