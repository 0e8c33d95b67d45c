/*
 * Checks feedback content and assembles it into a submission ready to send. Files pass through
 * fromFiles() and fromFile() to make(), which applies the attachment rules to the bytes actually
 * read. prepareSubmission() then joins the text, the attachments, a sanitized diagnostic log, the
 * sender's identity and the optional context, and checks count and total size once the log is in.
 * Failures come back as error values, and the first one found ends the work with no partial
 * result.
 */
#include "QuelboFeedbackSubmission.h"

#include "QuelboAnalyticsIdentity.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits>

// Keys must be lower case, because fromFile() lower-cases the suffix before looking it up. A MIME
// type added here is also admitted by allowedMIMETypes().
const QMap<QString, QString> &QuelboFeedbackAttachment::extensionMIMETypes()
{
    static const QMap<QString, QString> table{
        {QStringLiteral("png"), QStringLiteral("image/png")},   {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")}, {QStringLiteral("heic"), QStringLiteral("image/heic")},
        {QStringLiteral("heif"), QStringLiteral("image/heif")}, {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},  {QStringLiteral("log"), QStringLiteral("text/plain")},
        {QStringLiteral("html"), QStringLiteral("text/html")},  {QStringLiteral("htm"), QStringLiteral("text/html")},
    };
    return table;
}

const QSet<QString> &QuelboFeedbackAttachment::allowedMIMETypes()
{
    // Built once from the table's values. Extensions sharing a type collapse, so the ten
    // extensions give seven types.
    static const QSet<QString> types = [] {
        QSet<QString> s;
        for (const auto &t : extensionMIMETypes())
            s.insert(t);
        return s;
    }();
    return types;
}

std::expected<QuelboFeedbackAttachment, QuelboFeedbackError> QuelboFeedbackAttachment::make(const QString &name,
                                                                                        const QString &mimeType,
                                                                                        const QByteArray &data)
{
    // The length is in UTF-16 code units. Both slash styles are refused, so the name stays a
    // single path component whichever separator a platform uses.
    bool nameOk = !name.isEmpty() && name.size() <= 120 && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\'));
    // Refuses the control characters below U+0020 and DEL; one of them anywhere rejects the whole
    // name.
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            nameOk = false;
    if (!nameOk)
        return std::unexpected(QuelboFeedbackError::invalidAttachment(QStringLiteral(
            "Attachment names must be 1...120 UTF-16 code units without path separators or control characters")));
    if (data.isEmpty())
        return std::unexpected(QuelboFeedbackError::invalidAttachment(QStringLiteral("Attachments must not be empty")));
    if (!allowedMIMETypes().contains(mimeType))
        return std::unexpected(QuelboFeedbackError::invalidAttachment(QStringLiteral("Unsupported attachment type: ") + mimeType));
    // One attachment may use the whole limit by itself; the sum over several is checked by the
    // callers that combine them.
    if (data.size() > maximumTotalDecodedBytes)
        return std::unexpected(QuelboFeedbackError::make(QuelboFeedbackError::Kind::attachmentsTooLarge));
    return QuelboFeedbackAttachment(name, mimeType, data);
}

QuelboAnalyticsResult<QuelboFeedbackAttachment> QuelboFeedbackAttachment::fromFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::unexpected(QuelboAnalyticsSystemError{QStringLiteral("The file “%1” does not exist.").arg(info.fileName())});
    // Checked from the file's metadata, so an oversized file is refused before its bytes are
    // loaded.
    if (!info.isFile() || info.size() > maximumTotalDecodedBytes)
        return std::unexpected(QuelboFeedbackError::make(QuelboFeedbackError::Kind::attachmentsTooLarge));
    // The type comes from the last suffix alone: "scan.old.PDF" gives "pdf" and so
    // application/pdf.
    const auto type = extensionMIMETypes().constFind(info.suffix().toLower());
    if (info.suffix().isEmpty() || type == extensionMIMETypes().cend())
        return std::unexpected(QuelboFeedbackError::invalidAttachment(QStringLiteral("Unsupported attachment extension")));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QuelboAnalyticsSystemError{file.errorString()});
    // make() checks the size again on the bytes read, since the file may have grown after the
    // check above. It also refuses an empty file.
    auto attachment = make(info.fileName(), *type, file.readAll());
    if (!attachment)
        return std::unexpected(attachment.error());
    return *attachment;
}

// The first failing file discards those already read, so the caller gets either the whole list or
// an error. No paths give an empty list.
QuelboAnalyticsResult<QList<QuelboFeedbackAttachment>> QuelboFeedbackAttachment::fromFiles(const QStringList &paths, qint64 byteBudget)
{
    if (paths.size() > 3)
        return std::unexpected(QuelboFeedbackError::make(QuelboFeedbackError::Kind::tooManyAttachments));
    QList<QuelboFeedbackAttachment> out;
    qint64 remaining = byteBudget;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.exists())
            return std::unexpected(QuelboAnalyticsSystemError{QStringLiteral("The file “%1” does not exist.").arg(info.fileName())});
        // Each file is measured against what the earlier ones left. With a budget of 10 MiB, a 6
        // MiB file leaves 4 MiB, and a following 5 MiB file fails the call without being read.
        if (!info.isFile() || info.size() > remaining)
            return std::unexpected(QuelboFeedbackError::make(QuelboFeedbackError::Kind::attachmentsTooLarge));
        auto attachment = fromFile(path);
        if (!attachment)
            return std::unexpected(attachment.error());
        // The size on disk may have changed before the read; this keeps the remaining budget from
        // going below zero.
        if (attachment->data().size() > remaining)
            return std::unexpected(QuelboFeedbackError::make(QuelboFeedbackError::Kind::attachmentsTooLarge));
        remaining -= attachment->data().size();
        out.append(*attachment);
    }
    return out;
}

std::expected<QuelboFeedbackContext, QuelboFeedbackError> QuelboFeedbackContext::make(
    const std::optional<QString> &deviceModel, std::optional<QuelboAnalyticsDistributionChannel> distributionChannel,
    const QuelboAnalyticsProperties &customFields)
{
    // An absent model is fine, but one that is present must not be empty.
    if (deviceModel && (deviceModel->isEmpty() || deviceModel->size() > 50))
        return std::unexpected(QuelboFeedbackError::invalidContext(QStringLiteral("Device model must be 1...50 UTF-16 code units")));
    if (customFields.size() > 20)
        return std::unexpected(QuelboFeedbackError::invalidContext(QStringLiteral("Feedback supports at most 20 custom fields")));
    // One letter followed by up to 39 letters, digits or underscores, 40 characters at most. \z is
    // used because $ would also accept a trailing newline.
    static const QRegularExpression namePattern(QStringLiteral("\\A[A-Za-z][A-Za-z0-9_]{0,39}\\z"));
    for (auto it = customFields.cbegin(); it != customFields.cend(); ++it) {
        if (!namePattern.match(it.key()).hasMatch())
            return std::unexpected(QuelboFeedbackError::invalidContext(QStringLiteral("Invalid custom field name")));
        // Refuses NaN and both infinities. Values that are neither numbers nor strings have only
        // their names checked.
        if (it->isNumber() && !std::isfinite(it->numberValue()))
            return std::unexpected(QuelboFeedbackError::invalidContext(QStringLiteral("Custom field numbers must be finite")));
        if (it->isString() && it->stringValue().size() > 200)
            return std::unexpected(QuelboFeedbackError::invalidContext(
                QStringLiteral("Custom field strings must not exceed 200 UTF-16 code units")));
    }
    QuelboFeedbackContext c;
    c.deviceModel_ = deviceModel;
    c.distributionChannel_ = distributionChannel;
    c.customFields_ = customFields;
    return c;
}

QString sanitizeDiagnosticLog(const QString &log)
{
    QString cleaned;
    cleaned.reserve(log.size());
    // By code point, so format characters outside the BMP (tags) go too.
    for (const char32_t c : QStringView(log).toUcs4()) {
        // Removing format characters before the patterns run also rejoins split words: "tok", a
        // zero-width space and "en=abc" become "token=abc", which is then redacted. Tabs and line
        // breaks stay to keep the log readable.
        const auto category = QChar::category(c);
        const bool control = category == QChar::Other_Control || category == QChar::Other_Format;
        if (!control || c == U'\t' || c == U'\n' || c == U'\r')
            cleaned.append(QString::fromUcs4(&c, 1));
    }
    static const QRegularExpression bearer(QStringLiteral("(?i)\\bBearer\\s+[A-Za-z0-9._~+/=-]+"));
    static const QRegularExpression email(QStringLiteral("(?i)\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}\\b"));
    static const QRegularExpression label(QStringLiteral("(?i)\\b(api[_-]?key|token|authorization)\\s*[:=]\\s*\\S+"));
    static const QRegularExpression url(QStringLiteral("(?i)https?://\\S+"));
    // Must run before the label pattern, which takes only one word after the colon.
    // "Authorization: Bearer abc" first becomes "Authorization: Bearer [REDACTED]" and then
    // "Authorization=[REDACTED] [REDACTED]"; in the reverse order "abc" would remain.
    cleaned.replace(bearer, QStringLiteral("Bearer [REDACTED]"));
    cleaned.replace(email, QStringLiteral("[EMAIL REDACTED]"));
    // The label itself is kept and the separator becomes an equals sign: "api_key: abc" turns into
    // "api_key=[REDACTED]".
    cleaned.replace(label, QStringLiteral("\\1=[REDACTED]"));
    cleaned.replace(url, QStringLiteral("[URL REDACTED]"));
    // The limit applies to UTF-8 bytes, which can outnumber the string's UTF-16 units.
    const QByteArray bytes = cleaned.toUtf8();
    if (bytes.size() <= 524288)
        return cleaned;
    // A character cut at the end becomes U+FFFD.
    const QString head = QString::fromUtf8(bytes.left(524256));
    // The head stops 32 bytes short of the limit. This line takes 25 of them, leaving 7 for the
    // growth when a cut character is replaced.
    return head + QStringLiteral("\n[TRUNCATED BY MIVRALITE]");
}

// uuid must hold a function, while sessionID and the log provider may be empty. An empty provider
// means no log is added, even when one is asked for.
QuelboAnalyticsResult<QuelboFeedbackSubmission> prepareSubmission(
    const QString &text, const QList<QuelboFeedbackAttachment> &attachments, bool includeDiagnosticLogs,
    const std::optional<QuelboFeedbackContext> &context, const QuelboFeedbackIdentity &identity,
    const std::function<QUuid()> &uuid, const std::function<std::optional<QUuid>()> &sessionID,
    const QuelboAnalyticsDiagnosticLogProvider &diagnosticLogProvider)
{
    if (text.trimmed().isEmpty() || text.size() > 8000)
        return std::unexpected(QuelboFeedbackError::make(QuelboFeedbackError::Kind::invalidText));
    QList<QuelboFeedbackAttachment> list = attachments;
    if (includeDiagnosticLogs && diagnosticLogProvider) {
        auto log = diagnosticLogProvider();
        // A provider that fails stops the submission instead of letting it go out without the log
        // asked for.
        if (!log)
            return std::unexpected(QuelboFeedbackError::make(QuelboFeedbackError::Kind::diagnosticsFailed));
        if (*log && !(*log)->isEmpty()) {
            const QString cleaned = sanitizeDiagnosticLog(**log);
            // A log made only of removed characters ends up empty. make() would refuse it and fail
            // the whole submission, so it is left out.
            if (!cleaned.isEmpty()) {
                auto attachment = QuelboFeedbackAttachment::make(QStringLiteral("diagnostics.txt"),
                                                                QStringLiteral("text/plain"), cleaned.toUtf8());
                if (!attachment)
                    return std::unexpected(attachment.error());
                list.append(*attachment);
            }
        }
    }
    // Counted after the log is added: three files and a log make four and are refused.
    if (list.size() > 3)
        return std::unexpected(QuelboFeedbackError::make(QuelboFeedbackError::Kind::tooManyAttachments));
    qint64 total = 0;
    // The comparison comes before the addition because signed overflow is undefined. A sum that
    // would overflow is pinned at the maximum, which still fails the size check.
    for (const auto &a : list)
        total = (total > std::numeric_limits<qint64>::max() - a.data().size()) ? std::numeric_limits<qint64>::max()
                                                                                : total + a.data().size();
    if (total > QuelboFeedbackAttachment::maximumTotalDecodedBytes)
        return std::unexpected(QuelboFeedbackError::make(QuelboFeedbackError::Kind::attachmentsTooLarge));
    QuelboFeedbackSubmission s;
    // Taken only after the checks have passed, so refused content uses up no request id.
    s.requestID = uuid();
    s.text = text;
    s.attachments = list;
    s.bundleID = identity.metadata.bundleID;
    s.identifierForVendor = identity.metadata.identifierForVendor;
    s.userID = identity.userID;
    s.installationID = identity.installationID;
    if (auto session = sessionID ? sessionID() : std::nullopt)
        s.sessionID = uuidText(*session);
    const QuelboAnalyticsAppMetadata &m = identity.metadata;
    // Filled by position in the order of the struct's fields. The two empty values are the device
    // model and the custom fields, which only the caller's context supplies.
    s.context = {m.platform, m.appVersion, m.buildNumber, m.deviceFamily, m.osVersion, m.sdkVersion,
                 std::nullopt, identity.distributionChannel, std::nullopt};
    if (context) {
        s.context.deviceModel = context->deviceModel();
        // A channel in the context overrides the identity's; without one the identity's stays.
        if (context->distributionChannel())
            s.context.distributionChannel = context->distributionChannel();
        // An empty map leaves the field absent instead of present and empty.
        if (!context->customFields().isEmpty())
            s.context.customFields = context->customFields();
    }
    return s;
}

bool submissionIsStale(const QuelboFeedbackSubmission &submission, const QuelboFeedbackIdentity &identity)
{
    // Only who and where the sender is counts; a new session or app version does not make a
    // submission stale. A vendor identifier that appears or disappears does, since an empty
    // optional differs from a filled one.
    return submission.bundleID != identity.metadata.bundleID || submission.userID != identity.userID
        || submission.installationID != identity.installationID
        || submission.identifierForVendor != identity.metadata.identifierForVendor;
}
