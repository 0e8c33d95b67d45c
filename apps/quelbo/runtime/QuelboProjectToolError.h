#pragma once

#include "QuelboBoundedProcessRunner.h"
#include "QuelboLanguageServerError.h"

#include "apps/quelbo/helper_client/QuelboExternalHelperError.h"

#include <QString>

#include <optional>

// What a project tool operation can fail with. Each case keeps the error
// domain and code the user-facing error carries.
enum class QuelboProjectToolErrorCode {
    toolUnavailable,     // "QuelboToolchain" 1: the tool is missing from the toolchain
    embeddedTimedOut,    // "QuelboEmbeddedPython" 2: a module run did not answer in time
    embeddedRunFailed,   // the embedded interpreter refused the run
    ropeFailed,          // "QuelboRopeRefactor", code = rope's exit code
    ruffFailed,          // "QuelboRuffTransform", code = ruff's exit code
    formatterFailed,     // "QuelboFormatter", code = black's or isort's exit code
    fileFailed,          // a scratch folder or buffer copy could not be made, written or read
    processFailed,       // the bounded process runner's error
    helperFailed,        // the Helper client's error
    languageServer,      // a toolchain piece of a task is missing
    decodingFailed,      // a report did not decode
};

struct QuelboProjectToolError {
    QuelboProjectToolErrorCode code = QuelboProjectToolErrorCode::fileFailed;
    int domainCode = 0;
    QString message;
    std::optional<QuelboExternalHelperError> helperError;
    std::optional<QuelboBoundedProcessError> processError;
    std::optional<QuelboLanguageServerError> languageServerError;

    static QuelboProjectToolError helper(const QuelboExternalHelperError &error);
    static QuelboProjectToolError process(const QuelboBoundedProcessError &error);
    static QuelboProjectToolError languageServer(const QuelboLanguageServerError &error);
    static QuelboProjectToolError file(const QString &message);

    QString domain() const;
    QString errorDescription() const;
};

QString quelboProjectToolErrorMessage(const QuelboProjectToolError &error);
