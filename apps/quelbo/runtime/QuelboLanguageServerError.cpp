#include "QuelboLanguageServerError.h"

QString QuelboBundledLanguageServerError::errorDescription() const
{
    switch (code) {
    case QuelboBundledLanguageServerErrorCode::unavailable:
        return QStringLiteral("The bundled Pyright language server is unavailable.");
    case QuelboBundledLanguageServerErrorCode::invalidResponse:
        return detail.isEmpty() ? QStringLiteral("Bundled Pyright returned an invalid response.") : detail;
    case QuelboBundledLanguageServerErrorCode::processFailed:
        return processError ? processError->errorDescription() : detail;
    case QuelboBundledLanguageServerErrorCode::encodingFailed:
        return detail;
    }
    return detail;
}

QString quelboBundledLanguageServerErrorMessage(const QuelboBundledLanguageServerError &error)
{
    return error.errorDescription();
}
