#pragma once

#include <QString>

#include <variant>

// The JSON helpers' own failures: no URL or no file at it; a JSON value that
// is not an object with text keys.
enum class zojsonable_error { url_missing, json_serialize };
QString zojsonable_error_message(zojsonable_error error);

// A failure reported by the system (file, parser, log store): a domain, a code
// and a readable description, as the system gave them.
struct ZoPlatformError {
    QString domain;
    int code = 0;
    QString localizedDescription;
};

// The library's general error. It carries no readable description of its own:
// its message is only in its text description.
struct ZoGenericError {
    enum class Case { errorWithMessage, errorWithMessageAndCode, errorWithNSError };
    Case kind = Case::errorWithMessage;
    QString message;
    int code = 0;
    ZoPlatformError nsError;

    static ZoGenericError errorWithMessage(QString message);
    static ZoGenericError errorWithMessageAndCode(QString message, int code);
    static ZoGenericError errorWithNSError(ZoPlatformError error);
};

// Any error the utility library hands out.
using ZoError = std::variant<zojsonable_error, ZoGenericError, ZoPlatformError>;

// The error's platform form: a platform error is itself; the library's own
// errors take their type's name as domain and their case's position as code.
int zo_error_code(const ZoError &error);
QString zo_error_domain(const ZoError &error);
// The readable description of the platform form.
QString zo_error_localized_description(const ZoError &error);
// The error's text description, e.g. errorWithMessage("missing url").
QString zo_error_description(const ZoError &error);
