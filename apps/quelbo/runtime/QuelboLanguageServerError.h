#pragma once

#include "QuelboBoundedProcessRunner.h"

#include <QString>

#include <optional>

enum class QuelboLanguageServerErrorCode {
    unavailable,      // a piece of the toolchain is missing
    invalidResponse,  // the request script's reply did not decode or said not ok
    processFailed,    // the bounded runner's error (launch, input, time-out)
    encodingFailed,   // the request did not encode
};

struct QuelboLanguageServerError {
    QuelboLanguageServerErrorCode code = QuelboLanguageServerErrorCode::unavailable;
    QString detail;
    std::optional<QuelboBoundedProcessError> processError;

    static QuelboLanguageServerError unavailable() { return {QuelboLanguageServerErrorCode::unavailable, {}, {}}; }
    static QuelboLanguageServerError invalidResponse(const QString &detail)
    {
        return {QuelboLanguageServerErrorCode::invalidResponse, detail, {}};
    }

    QString errorDescription() const;
};

QString languageServerErrorMessage(const QuelboLanguageServerError &error);
