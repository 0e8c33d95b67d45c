#pragma once

#include <QString>

#include <variant>

// The JSON helpers' own failures: no URL or no file at it; a JSON value that
// is not an object with text keys.
enum class QuelboJsonCodingError { urlMissing, jsonSerialize };
QString jsonCodingErrorMessage(QuelboJsonCodingError error);

// A failure reported by the system (file, parser, log store): a domain, a code
// and a readable description, as the system gave them.
struct QuelboPlatformError {
    QString domain;
    int code = 0;
    QString localizedDescription;
};

// The library's general error. It carries no readable description of its own:
// its message is only in its text description.
struct QuelboGenericError {
    enum class Case { errorWithMessage, errorWithMessageAndCode, fromPlatformError };
    Case kind = Case::errorWithMessage;
    QString message;
    int code = 0;
    QuelboPlatformError platformError;

    static QuelboGenericError errorWithMessage(QString message);
    static QuelboGenericError errorWithMessageAndCode(QString message, int code);
    static QuelboGenericError fromPlatformError(QuelboPlatformError error);
};

// Any error the utility library hands out.
using QuelboError = std::variant<QuelboJsonCodingError, QuelboGenericError, QuelboPlatformError>;

// The error's platform form: a platform error is itself; the library's own
// errors take their type's name as domain and their case's position as code.
int errorCode(const QuelboError &error);
QString errorDomain(const QuelboError &error);
// The readable description of the platform form.
QString localizedErrorDescription(const QuelboError &error);
// The error's text description, e.g. errorWithMessage("missing url").
QString errorDescription(const QuelboError &error);
