#include "QuelboSystemError.h"

namespace {

const QString kModule = QStringLiteral("ZoUtilities");

// The system's wording for an error type that gives no description itself.
QString defaultDescription(const QString &domain, int code)
{
    return QStringLiteral("The operation couldn\u2019t be completed. (%1 error %2.)").arg(domain).arg(code);
}

QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString platformDescription(const ZoPlatformError &error)
{
    return QStringLiteral("Error Domain=%1 Code=%2 %3").arg(error.domain).arg(error.code).arg(quoted(error.localizedDescription));
}

} // namespace

QString zojsonable_error_message(zojsonable_error error)
{
    return defaultDescription(kModule + QStringLiteral(".zojsonable_error"), static_cast<int>(error));
}

ZoGenericError ZoGenericError::errorWithMessage(QString message)
{
    ZoGenericError e;
    e.kind = Case::errorWithMessage;
    e.message = std::move(message);
    return e;
}

ZoGenericError ZoGenericError::errorWithMessageAndCode(QString message, int code)
{
    ZoGenericError e;
    e.kind = Case::errorWithMessageAndCode;
    e.message = std::move(message);
    e.code = code;
    return e;
}

ZoGenericError ZoGenericError::errorWithNSError(ZoPlatformError error)
{
    ZoGenericError e;
    e.kind = Case::errorWithNSError;
    e.nsError = std::move(error);
    return e;
}

int zo_error_code(const ZoError &error)
{
    if (const auto *json = std::get_if<zojsonable_error>(&error))
        return static_cast<int>(*json);
    if (const auto *generic = std::get_if<ZoGenericError>(&error))
        return static_cast<int>(generic->kind);
    return std::get<ZoPlatformError>(error).code;
}

QString zo_error_domain(const ZoError &error)
{
    if (std::holds_alternative<zojsonable_error>(error))
        return kModule + QStringLiteral(".zojsonable_error");
    if (std::holds_alternative<ZoGenericError>(error))
        return kModule + QStringLiteral(".ZoGenericError");
    return std::get<ZoPlatformError>(error).domain;
}

QString zo_error_localized_description(const ZoError &error)
{
    if (const auto *platform = std::get_if<ZoPlatformError>(&error))
        return platform->localizedDescription;
    return defaultDescription(zo_error_domain(error), zo_error_code(error));
}

QString zo_error_description(const ZoError &error)
{
    if (const auto *json = std::get_if<zojsonable_error>(&error))
        return *json == zojsonable_error::url_missing ? QStringLiteral("url_missing") : QStringLiteral("json_serialize");
    if (const auto *generic = std::get_if<ZoGenericError>(&error)) {
        switch (generic->kind) {
        case ZoGenericError::Case::errorWithMessage:
            return QStringLiteral("errorWithMessage(%1)").arg(quoted(generic->message));
        case ZoGenericError::Case::errorWithMessageAndCode:
            return QStringLiteral("errorWithMessageAndCode(%1, %2)").arg(quoted(generic->message)).arg(generic->code);
        case ZoGenericError::Case::errorWithNSError:
            return QStringLiteral("errorWithNSError(%1)").arg(platformDescription(generic->nsError));
        }
    }
    return platformDescription(std::get<ZoPlatformError>(error));
}
