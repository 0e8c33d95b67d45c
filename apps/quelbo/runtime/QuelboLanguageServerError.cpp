/*
 * Turns a language-server error into the text shown for it: a fixed sentence, the stored detail,
 * or the nested process error's own description.
 */
#include "QuelboLanguageServerError.h"

QString QuelboLanguageServerError::errorDescription() const
{
    switch (code) {
    case QuelboLanguageServerErrorCode::unavailable:
        return QStringLiteral("The bundled Pyright language server is unavailable.");
    case QuelboLanguageServerErrorCode::invalidResponse:
        return detail.isEmpty() ? QStringLiteral("Bundled Pyright returned an invalid response.") : detail;
    case QuelboLanguageServerErrorCode::processFailed:
        // processError is optional, so a processFailed error built without one still answers with
        // its detail.
        return processError ? processError->errorDescription() : detail;
    case QuelboLanguageServerErrorCode::encodingFailed:
        return detail;
    }
    return detail;
}

QString languageServerErrorMessage(const QuelboLanguageServerError &error)
{
    return error.errorDescription();
}
