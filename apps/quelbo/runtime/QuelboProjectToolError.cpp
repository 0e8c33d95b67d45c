/*
 * Wraps the errors of the Helper client, the bounded process runner, the language server and file
 * handling into one error type. The factories fix the number and the message at once, and keep a
 * source error in its own optional member, so they set at most one of the three. domain() later
 * names the error's origin from code alone.
 */
#include "QuelboProjectToolError.h"

QuelboProjectToolError QuelboProjectToolError::helper(const QuelboExternalHelperError &error)
{
    QuelboProjectToolError out{QuelboProjectToolErrorCode::helperFailed, static_cast<int>(error.code),
                               error.errorDescription(), error, {}, {}};
    return out;
}

QuelboProjectToolError QuelboProjectToolError::process(const QuelboBoundedProcessError &error)
{
    return {QuelboProjectToolErrorCode::processFailed, static_cast<int>(error.code), error.errorDescription(), {}, error, {}};
}

QuelboProjectToolError QuelboProjectToolError::languageServer(const QuelboLanguageServerError &error)
{
    // domainCode is the enumerator's position: a language-server processFailed, third in its enum,
    // gives 2. Reordering that enum would change the numbers carried here.
    return {QuelboProjectToolErrorCode::languageServer, static_cast<int>(error.code), error.errorDescription(), {}, {}, error};
}

QuelboProjectToolError QuelboProjectToolError::file(const QString &message)
{
    return {QuelboProjectToolErrorCode::fileFailed, 0, message, {}, {}, {}};
}

QString QuelboProjectToolError::domain() const
{
    // There is no default label, so a compiler can warn when a new code lacks a domain; only a
    // value outside the enum reaches the empty string below.
    switch (code) {
    case QuelboProjectToolErrorCode::toolUnavailable: return QStringLiteral("QuelboBundledToolchain");
    case QuelboProjectToolErrorCode::embeddedTimedOut:
    case QuelboProjectToolErrorCode::embeddedRunFailed: return QStringLiteral("QuelboEmbeddedPython");
    case QuelboProjectToolErrorCode::ropeFailed: return QStringLiteral("QuelboRopeRefactor");
    case QuelboProjectToolErrorCode::ruffFailed: return QStringLiteral("QuelboRuffTransform");
    case QuelboProjectToolErrorCode::formatterFailed: return QStringLiteral("QuelboFormatter");
    case QuelboProjectToolErrorCode::fileFailed: return QStringLiteral("QuelboFileSystem");
    case QuelboProjectToolErrorCode::processFailed: return QStringLiteral("QuelboBoundedProcess");
    case QuelboProjectToolErrorCode::helperFailed: return QStringLiteral("QuelboExternalHelper");
    case QuelboProjectToolErrorCode::languageServer: return QStringLiteral("QuelboBundledLanguageServer");
    case QuelboProjectToolErrorCode::decodingFailed: return QStringLiteral("QuelboDecoding");
    }
    return {};
}

QString QuelboProjectToolError::errorDescription() const { return message; }

QString quelboProjectToolErrorMessage(const QuelboProjectToolError &error) { return error.errorDescription(); }
