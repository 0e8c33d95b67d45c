#pragma once

#include <QString>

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

    static QuelboExternalHelperError make(QuelboExternalHelperErrorCode code, const QString &message = {})
    {
        return {code, message};
    }
    static QuelboExternalHelperError unavailable() { return {QuelboExternalHelperErrorCode::unavailable, {}}; }
    static QuelboExternalHelperError invalidResponse() { return {QuelboExternalHelperErrorCode::invalidResponse, {}}; }
    static QuelboExternalHelperError unauthorized() { return {QuelboExternalHelperErrorCode::unauthorized, {}}; }
    static QuelboExternalHelperError updateRequired() { return {QuelboExternalHelperErrorCode::updateRequired, {}}; }
    static QuelboExternalHelperError timedOut() { return {QuelboExternalHelperErrorCode::timedOut, {}}; }
    static QuelboExternalHelperError decodingFailed(const QString &detail) { return {QuelboExternalHelperErrorCode::decodingFailed, detail}; }

    // True for the client's own sixteen cases, false for pass-through errors.
    bool isHelperError() const { return code <= QuelboExternalHelperErrorCode::updateRequired; }
    QString errorDescription() const;

    bool operator==(const QuelboExternalHelperError &) const = default;
};

// The user-facing text of an error.
QString quelboExternalHelperErrorMessage(const QuelboExternalHelperError &error);

// True for `unavailable` and for a timed-out request: the errors worth one
// more try after a short wait.
bool isTransientHelperError(const QuelboExternalHelperError &error);
