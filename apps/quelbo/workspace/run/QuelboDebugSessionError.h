#pragma once

#include "apps/quelbo/helper_client/QuelboExternalHelperError.h"

#include <QString>

// What a visual debugger request or start can fail with.
enum class QuelboDebugSessionErrorCode {
    rejected,    // the adapter answered without success; text: its message
    timedOut,    // text: what was awaited (a command, or "debugger initialization")
    unavailable, // no session, or it ended while the request waited
    helper,      // the Helper request failed; text: its description
    cancelled,   // a later start or a stop took over
    notPaused,   // an evaluation while the program runs or has ended
};

struct QuelboDebugSessionError {
    QuelboDebugSessionErrorCode code = QuelboDebugSessionErrorCode::unavailable;
    QString text;

    static QuelboDebugSessionError rejected(const QString &message) { return {QuelboDebugSessionErrorCode::rejected, message}; }
    static QuelboDebugSessionError timedOut(const QString &what) { return {QuelboDebugSessionErrorCode::timedOut, what}; }
    static QuelboDebugSessionError unavailable() { return {QuelboDebugSessionErrorCode::unavailable, {}}; }
    static QuelboDebugSessionError cancelled() { return {QuelboDebugSessionErrorCode::cancelled, {}}; }
    static QuelboDebugSessionError notPaused() { return {QuelboDebugSessionErrorCode::notPaused, {}}; }
    static QuelboDebugSessionError helper(const QuelboExternalHelperError &error)
    {
        return {QuelboDebugSessionErrorCode::helper, quelboExternalHelperErrorMessage(error)};
    }

    bool operator==(const QuelboDebugSessionError &) const = default;
};

// The text the debugger shows for an error.
QString quelboDebugSessionErrorMessage(const QuelboDebugSessionError &error);
