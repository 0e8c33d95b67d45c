#pragma once

#include <QString>

#include <optional>

class QLoggingCategory;

// What a Helper request can fail with. The first sixteen codes are the Helper
// client's own cases; the rest stand for errors of lower layers that pass
// through the client unchanged (a timed-out request, a socket failure,
// a reply that does not decode, a body that does not encode).
enum class QuelboExternalHelperErrorCode {
    restartFailed,
    uninstallFailed,
    mcpFailed,
    terminalFailed,
    debugFailed,
    installFailed,
    githubFailed,
    gitFailed,
    dockerFailed,
    gcloudFailed,
    awsFailed,
    azureFailed,
    unavailable,
    invalidResponse,
    unauthorized,
    updateRequired,
    // Passed through from lower layers.
    timedOut,
    connectionFailed,
    decodingFailed,
    encodingFailed,
    cancelled,
    packageIndexUnavailable, // the package-name index could not be loaded
};

struct QuelboExternalHelperError {
    QuelboExternalHelperErrorCode code = QuelboExternalHelperErrorCode::unavailable;
    // The family's text for the message-carrying cases; a detail for the
    // pass-through ones; empty otherwise.
    QString message;
    // The exit status of the program the Helper ran for the request, when
    // one ran and failed (hasExitStatus); it goes to the log, never into the
    // message. Two plain fields: an optional here trips GCC's false
    // "may be used uninitialized" wherever the error is moved.
    int exitStatus = 0;
    bool hasExitStatus = false;

    static QuelboExternalHelperError make(QuelboExternalHelperErrorCode code, const QString &message = {},
                                          std::optional<int> exitStatus = std::nullopt)
    {
        return {code, message, exitStatus.value_or(0), exitStatus.has_value()};
    }
    static QuelboExternalHelperError unavailable() { return make(QuelboExternalHelperErrorCode::unavailable); }
    static QuelboExternalHelperError invalidResponse() { return make(QuelboExternalHelperErrorCode::invalidResponse); }
    static QuelboExternalHelperError unauthorized() { return make(QuelboExternalHelperErrorCode::unauthorized); }
    static QuelboExternalHelperError updateRequired() { return make(QuelboExternalHelperErrorCode::updateRequired); }
    static QuelboExternalHelperError timedOut() { return make(QuelboExternalHelperErrorCode::timedOut); }
    static QuelboExternalHelperError decodingFailed(const QString &detail) { return make(QuelboExternalHelperErrorCode::decodingFailed, detail); }

    // True for the client's own sixteen cases, false for pass-through errors.
    bool isHelperError() const { return code <= QuelboExternalHelperErrorCode::updateRequired; }
    QString errorDescription() const;

    // The same failure as the user sees it: the exit status plays no part.
    bool operator==(const QuelboExternalHelperError &other) const
    {
        return code == other.code && message == other.message;
    }
};

// The user-facing text of an error.
QString quelboExternalHelperErrorMessage(const QuelboExternalHelperError &error);

// True for `unavailable` and for a timed-out request: the errors worth one
// more try after a short wait.
bool isTransientHelperError(const QuelboExternalHelperError &error);

// Leaves the warning line of a failed request in the caller's category:
// `what` names what ran ("git push"), then the exit status and the first line
// of the error. A request the user cancelled is no failure and leaves none.
void quelboLogHelperFailure(const QLoggingCategory &category, const QString &what, const QuelboExternalHelperError &error);
