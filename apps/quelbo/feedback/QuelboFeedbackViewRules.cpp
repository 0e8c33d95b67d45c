/*
 * Turns attachment, text and composer state into the strings and yes/no answers that the feedback
 * screen shows. The functions keep no state, so each answer depends on its arguments alone. An
 * empty optional means there is nothing to show.
 */
#include "QuelboFeedbackViewRules.h"

#include <QLocale>

namespace QuelboFeedbackViewRules {

QString symbolForMIMEType(const QString &mimeType)
{
    // The prefix matches each image subtype; the tests below need the exact, lower-case type, and
    // anything else gets the plain document symbol.
    if (mimeType.startsWith(QLatin1String("image/")))
        return QStringLiteral("photo");
    if (mimeType == QLatin1String("application/pdf"))
        return QStringLiteral("doc.richtext");
    if (mimeType == QLatin1String("text/html"))
        return QStringLiteral("doc.text.magnifyingglass");
    return QStringLiteral("doc.plaintext");
}

QString byteCountText(qint64 bytes)
{
    // Decimal units, as file managers count them.
    const QLocale locale = QLocale::c();
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(bytes);
    // Kilobytes are rounded to whole numbers, so 18432 bytes give "18 KB"; larger units keep
    // decimals, so 6300000 bytes give "6.3 MB".
    if (bytes < 1000000)
        return QStringLiteral("%1 KB").arg(qRound64(double(bytes) / 1e3));
    if (bytes < 1000000000)
        return QStringLiteral("%1 MB").arg(locale.toString(double(bytes) / 1e6, 'f', 1));
    return QStringLiteral("%1 GB").arg(locale.toString(double(bytes) / 1e9, 'f', 2));
}

std::optional<QString> trimmedAccountName(const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    const QString trimmed = name->trimmed();
    // A name of blanks only counts as no name.
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> lengthCounterText(const QString &text)
{
    // size() counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // counts as two.
    if (text.size() <= 7000)
        return std::nullopt;
    return QStringLiteral("%1 / %2").arg(text.size()).arg(QuelboFeedbackComposerModel::maximumTextUnits);
}

bool lengthCounterIsOverLimit(const QString &text)
{
    // A text of exactly the maximum length is still within the limit.
    return text.size() > QuelboFeedbackComposerModel::maximumTextUnits;
}

std::optional<QString> sendTitle(const QuelboFeedbackComposerState &state, bool holdsSubmission)
{
    using Kind = QuelboFeedbackComposerState::Kind;
    if (state.kind == Kind::sent)
        return std::nullopt;
    // A failure without a held submission falls through to "Send".
    if (state.kind == Kind::failed && holdsSubmission)
        return QStringLiteral("Retry");
    return QStringLiteral("Send");
}

bool placeholderVisible(const QString &text, bool editorFocused)
{
    return text.isEmpty() && !editorFocused;
}

bool logsToggleEnabled(bool includeDiagnosticLogs, int attachmentCount)
{
    // While the logs are on, the switch stays enabled at any count, so that they can be turned off
    // again.
    return includeDiagnosticLogs || attachmentCount <= 2;
}

QString chipDetail(const QString &mimeType, qint64 bytes)
{
    return mimeType + QStringLiteral(" \u00B7 ") + byteCountText(bytes);
}

} // namespace QuelboFeedbackViewRules
