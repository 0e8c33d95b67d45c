#pragma once

#include "QuelboBoundedProcessRunner.h"

#include <QString>

#include <optional>

enum class QuelboBundledLanguageServerErrorCode {
    unavailable,      // a piece of the toolchain is missing
    invalidResponse,  // the request script's reply did not decode or said not ok
    processFailed,    // the bounded runner's error (launch, input, time-out)
    encodingFailed,   // the request did not encode
};

struct QuelboBundledLanguageServerError {
    QuelboBundledLanguageServerErrorCode code = QuelboBundledLanguageServerErrorCode::unavailable;
    QString detail;
    std::optional<QuelboBoundedProcessError> processError;

    static QuelboBundledLanguageServerError unavailable() { return {QuelboBundledLanguageServerErrorCode::unavailable, {}, {}}; }
    static QuelboBundledLanguageServerError invalidResponse(const QString &detail)
    {
        return {QuelboBundledLanguageServerErrorCode::invalidResponse, detail, {}};
    }

    QString errorDescription() const;
};

QString quelboBundledLanguageServerErrorMessage(const QuelboBundledLanguageServerError &error);
