#pragma once

#include "QuelboTerminalModeState.h"

#include "apps/quelbo/workspace/chrome/QuelboResultsSurface.h"

#include <QFuture>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class QuelboHelperClient;

// The workspace model's terminal states: one per results surface, created on
// first use, and the Helper terminal sessions the window opened and has not
// closed yet. Main thread only, except the closing of leftover sessions.
class QuelboTerminalStates {
public:
    // The surface's state, created and kept when missing.
    std::shared_ptr<QuelboTerminalModeState> state(QuelboResultsSurface surface);
    // The readers never create a state.
    bool contains(QuelboResultsSurface surface) const { return states_.contains(surface); }
    std::optional<QuelboHelperWire::TerminalSession> session(QuelboResultsSurface surface) const;
    QString output(QuelboResultsSurface surface) const;
    bool isRunning(QuelboResultsSurface surface) const;

    // Appends to the surface's transcript within the transcript bound. False
    // (and no state created) for the empty text; the caller then leaves its
    // terminal revision alone.
    bool appendOutput(const QString &text, QuelboResultsSurface surface);

    // Identifiers of Helper terminal sessions opened and not yet closed.
    QSet<QString> teardownTerminalSessionIDs;

    // Closes each session, one after another, off the main thread; a failure
    // of one is ignored and the next follows. Holds only the copy of the
    // identifiers and the client, which must outlive the returned future.
    static QFuture<void> closeLeftoverTerminalSessions(const QSet<QString> &sessionIDs,
                                                       const QuelboHelperClient &client);

private:
    QHash<QuelboResultsSurface, std::shared_ptr<QuelboTerminalModeState>> states_;
};
