/*
 * Turns the library's error variant into a code, a domain, a readable description and a text form.
 * The functions test the variant's alternatives in turn and end with std::get for the platform
 * error, which would throw if a new alternative were added without its own test. Codes are
 * enumerator positions, so reordering an enum changes them.
 */
#include "QuelboSystemError.h"

namespace {

const QString kModule = QStringLiteral("QuelboUtilities");

// The system's wording for an error type that gives no description itself.
QString defaultDescription(const QString &domain, int code)
{
    // Code 1 of domain "D" reads "(D error 1.)" at the end.
    return QStringLiteral("The operation couldn\u2019t be completed. (%1 error %2.)").arg(domain).arg(code);
}

QString quoted(const QString &text)
{
    QString escaped = text;
    // Backslashes go first; otherwise those added before the quotes would be doubled. The text a"b
    // becomes "a\"b".
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString platformDescription(const QuelboPlatformError &error)
{
    return QStringLiteral("Error Domain=%1 Code=%2 %3").arg(error.domain).arg(error.code).arg(quoted(error.localizedDescription));
}

} // namespace

QString jsonCodingErrorMessage(QuelboJsonCodingError error)
{
    // This domain must match the one in errorDomain(), or the same error would read differently
    // here and in localizedErrorDescription().
    return defaultDescription(kModule + QStringLiteral(".QuelboJsonCodingError"), static_cast<int>(error));
}

QuelboGenericError QuelboGenericError::errorWithMessage(QString message)
{
    QuelboGenericError e;
    e.kind = Case::errorWithMessage;
    e.message = std::move(message);
    return e;
}

QuelboGenericError QuelboGenericError::errorWithMessageAndCode(QString message, int code)
{
    QuelboGenericError e;
    e.kind = Case::errorWithMessageAndCode;
    e.message = std::move(message);
    e.code = code;
    return e;
}

QuelboGenericError QuelboGenericError::fromPlatformError(QuelboPlatformError error)
{
    // The message stays empty; the text form is taken from the wrapped error.
    QuelboGenericError e;
    e.kind = Case::fromPlatformError;
    e.platformError = std::move(error);
    return e;
}

int errorCode(const QuelboError &error)
{
    if (const auto *json = std::get_if<QuelboJsonCodingError>(&error))
        return static_cast<int>(*json);
    // This is the case's position, not the code given by the caller: errorWithMessageAndCode with
    // 404 yields 1, and the 404 shows only in errorDescription().
    if (const auto *generic = std::get_if<QuelboGenericError>(&error))
        return static_cast<int>(generic->kind);
    return std::get<QuelboPlatformError>(error).code;
}

QString errorDomain(const QuelboError &error)
{
    if (std::holds_alternative<QuelboJsonCodingError>(error))
        return kModule + QStringLiteral(".QuelboJsonCodingError");
    if (std::holds_alternative<QuelboGenericError>(error))
        return kModule + QStringLiteral(".QuelboGenericError");
    return std::get<QuelboPlatformError>(error).domain;
}

QString localizedErrorDescription(const QuelboError &error)
{
    // Only a bare platform error gives its own wording. One wrapped by fromPlatformError gets the
    // general sentence with code 2.
    if (const auto *platform = std::get_if<QuelboPlatformError>(&error))
        return platform->localizedDescription;
    return defaultDescription(errorDomain(error), errorCode(error));
}

QString errorDescription(const QuelboError &error)
{
    if (const auto *json = std::get_if<QuelboJsonCodingError>(&error))
        return *json == QuelboJsonCodingError::urlMissing ? QStringLiteral("url_missing") : QStringLiteral("json_serialize");
    if (const auto *generic = std::get_if<QuelboGenericError>(&error)) {
        // Each case returns. A new one without a branch would fall through to the std::get below,
        // which throws for a generic error.
        switch (generic->kind) {
        case QuelboGenericError::Case::errorWithMessage:
            return QStringLiteral("errorWithMessage(%1)").arg(quoted(generic->message));
        case QuelboGenericError::Case::errorWithMessageAndCode:
            return QStringLiteral("errorWithMessageAndCode(%1, %2)").arg(quoted(generic->message)).arg(generic->code);
        case QuelboGenericError::Case::fromPlatformError:
            return QStringLiteral("fromPlatformError(%1)").arg(platformDescription(generic->platformError));
        }
    }
    return platformDescription(std::get<QuelboPlatformError>(error));
}
