/*
 * Condenses a tool's failure into one log line and masks credentials in it. text() scans the error
 * output for the most telling line, joins it to the operation and its status, and passes the whole
 * result through withoutCredentials().
 */
#include "libs/utilities/QuelboFailureLine.h"

#include <QRegularExpression>

namespace QuelboFailureLine {

QString withoutCredentials(const QString &text)
{
    // A scheme, "//", then anything up to the last "@" before the host ends:
    // a password may itself hold "@" or ":" when it was not escaped.
    static const QRegularExpression userInfo(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)[^\\s/?#'\"]*@"));
    // The scheme word belongs to the kept group: "Authorization: Basic abc" becomes
    // "Authorization: Basic ***".
    static const QRegularExpression header(QStringLiteral("\\b(authorization:\\s*(?:bearer\\s+|basic\\s+|token\\s+)?)[^\\s'\"]+"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Catches a token outside a header. The minimum of eight characters leaves ordinary words
    // alone, as in "bearer token".
    static const QRegularExpression bearer(QStringLiteral("\\b(bearer\\s+)[A-Za-z0-9._~+/=-]{8,}"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString cleaned = text;
    cleaned.replace(userInfo, QStringLiteral("\\1"));
    cleaned.replace(header, QStringLiteral("\\1***"));
    cleaned.replace(bearer, QStringLiteral("\\1***"));
    return cleaned;
}

QString text(const QString &what, std::optional<int> exitStatus, const QString &error)
{
    QString line = what + QStringLiteral(" failed");
    if (exitStatus)
        line += QStringLiteral(" (exit status %1)").arg(*exitStatus);
    // The word boundary accepts "ERROR: x" and "error x" but not "errors found".
    static const QRegularExpression saysError(QStringLiteral("^(error|fatal)\\b"), QRegularExpression::CaseInsensitiveOption);
    QString first;
    QString firstError;
    for (const QStringView raw : QStringView(error).split(u'\n')) {
        const QString candidate = raw.trimmed().toString();
        if (candidate.isEmpty())
            continue;
        // Only a fallback: the scan goes on, and a later line that says it is an error wins.
        if (first.isEmpty())
            first = candidate;
        if (saysError.match(candidate).hasMatch()) {
            firstError = candidate;
            break;
        }
    }
    const QString said = firstError.isEmpty() ? first : firstError;
    if (!said.isEmpty())
        line += QStringLiteral(": ") + said;
    // Masking comes last so that a URL inside `what` is covered as well as one in the tool's
    // output.
    return withoutCredentials(line);
}

} // namespace QuelboFailureLine
