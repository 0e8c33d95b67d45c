/*
 * Builds feedback submissions, encodes them as a JSON body and sends them with retries. send()
 * refuses stale or oversized submissions before any traffic, then repeats one prepared request
 * until a receipt matches, a final status arrives or the configured delays run out. It sleeps
 * between attempts on the calling thread, so a call can last as long as all delays and transport
 * waits together.
 */
#include "MivraFeedbackClient.h"

#include "MivraIdentity.h"
#include "MivraJSON.h"
#include "MivraLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <cmath>

MivraFeedbackClient::MivraFeedbackClient(Settings settings)
    : settings_(std::move(settings))
{
    // send() dereferences the log without a check, so there must be one even when the settings
    // bring none.
    if (!settings_.log)
        settings_.log = std::make_shared<MivraLog>();
}

MivraResult<MivraFeedbackSubmission> MivraFeedbackClient::makeSubmission(
    const QString &text, const QList<MivraFeedbackAttachment> &attachments, bool includeDiagnosticLogs,
    const std::optional<MivraFeedbackContext> &context) const
{
    return mivraPrepareSubmission(text, attachments, includeDiagnosticLogs, context, settings_.identity, settings_.uuid,
                                  settings_.sessionID, settings_.diagnosticLogProvider);
}

QByteArray MivraFeedbackClient::encodeBody(const MivraFeedbackSubmission &s)
{
    QJsonObject context;
    const MivraFeedbackClientContext &c = s.context;
    context.insert(QStringLiteral("platform"), c.platform);
    auto optional = [&context](const char *key, const std::optional<QString> &v) {
        if (v)
            context.insert(QLatin1String(key), *v);
    };
    optional("app_version", c.appVersion);
    optional("build_number", c.buildNumber);
    optional("device_family", c.deviceFamily);
    optional("os_version", c.osVersion);
    optional("sdk_version", c.sdkVersion);
    optional("device_model", c.deviceModel);
    if (c.distributionChannel)
        context.insert(QStringLiteral("distribution_channel"), mivraDistributionChannelRawValue(*c.distributionChannel));
    if (c.customFields) {
        // Custom fields were checked finite when the context was made.
        if (auto fields = propertiesToJson(*c.customFields))
            context.insert(QStringLiteral("custom_fields"), *fields);
    }
    QJsonArray attachments;
    // Attachment bytes travel as base64 text, which makes them about a third larger: 3 bytes
    // become 4 characters. The size limit in send() applies to this encoded form.
    for (const auto &a : s.attachments)
        attachments.append(QJsonObject{{QStringLiteral("data_base64"), QString::fromLatin1(a.data().toBase64())},
                                       {QStringLiteral("name"), a.name()},
                                       {QStringLiteral("type"), a.mimeType()}});
    // session_id is written as null when there is no session, whereas identifier_for_vendor below
    // and the unset context fields are left out.
    QJsonObject body{
        {QStringLiteral("attachments"), attachments},
        {QStringLiteral("bundle_id"), s.bundleID},
        {QStringLiteral("client_context"), context},
        {QStringLiteral("installation_id"), s.installationID},
        {QStringLiteral("request_id"), mivraUUIDText(s.requestID)},
        {QStringLiteral("session_id"), s.sessionID ? QJsonValue(*s.sessionID) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("text"), s.text},
        {QStringLiteral("user_id"), s.userID},
    };
    if (s.identifierForVendor)
        body.insert(QStringLiteral("identifier_for_vendor"), *s.identifierForVendor);
    return mivraEncode(body);
}

MivraResult<MivraFeedbackReceipt> MivraFeedbackClient::send(const MivraFeedbackSubmission &submission) const
{
    using Kind = MivraFeedbackError::Kind;
    if (mivraSubmissionIsStale(submission, settings_.identity))
        return std::unexpected(MivraFeedbackError::make(Kind::staleSubmission));
    const QByteArray body = encodeBody(submission);
    if (body.size() > maximumRequestBytes)
        return std::unexpected(MivraFeedbackError::make(Kind::requestTooLarge));
    // The body is encoded once and the same request is reused, so each attempt carries the same
    // request_id.
    const MivraHTTPRequest request = mivraServiceRequest(settings_.endpoint, QStringLiteral("f"), settings_.apiKey, body, 60);
    MivraLog &log = *settings_.log;
    const QString requestID = mivraUUIDText(submission.requestID);
    // The number of delays is the number of retries: two delays allow three attempts, i = 0, 1 and
    // 2. Each retryable path returns once i reaches retries, so retryDelays[i] is never read past
    // its end.
    const int retries = int(settings_.retryDelays.size());
    // Logs and wraps a final failure; status matters only for Kind::rejected.
    auto fail = [&log](Kind kind, int status = 0) -> MivraResult<MivraFeedbackReceipt> {
        log.error(QStringLiteral("Feedback delivery failed"));
        return std::unexpected(kind == Kind::rejected ? MivraFeedbackError::rejected(status) : MivraFeedbackError::make(kind));
    };
    for (int i = 0;; ++i) {
        if (log.hasLogger())
            log.debug(QStringLiteral("Sending feedback; attempt=%1").arg(i + 1));
        auto response = settings_.transport->send(request);
        if (!response) {
            log.error(QStringLiteral("Feedback transport failed"));
            if (i >= retries)
                return std::unexpected(MivraFeedbackError::make(Kind::retryExhausted));
        } else {
            const int status = response->statusCode;
            if (status == 200 || status == 201) {
                const QJsonObject receipt = mivraKeysFromSnakeCase(QJsonDocument::fromJson(response->body).object());
                const QJsonValue feedback = receipt.value(QStringLiteral("feedback"));
                // The inner object gets its own key conversion before feedbackId is looked up.
                const QJsonValue feedbackID = mivraKeysFromSnakeCase(feedback.toObject()).value(QStringLiteral("feedbackId"));
                // A success status alone is not enough: the reply must say ok and echo the id of
                // this submission, compared after lowercasing the reply's id. Anything else is
                // retried like a server failure and ends as invalidReceipt.
                const bool matches = receipt.value(QStringLiteral("status")).toString() == QLatin1String("ok")
                    && receipt.value(QStringLiteral("status")).isString() && feedback.isObject() && feedbackID.isString()
                    && feedbackID.toString().toLower() == requestID;
                if (matches) {
                    log.info(QStringLiteral("Feedback accepted"));
                    return MivraFeedbackReceipt{submission.requestID};
                }
                if (i >= retries)
                    return fail(Kind::invalidReceipt);
            } else if (status == 409) {
                return fail(Kind::conflict);
            } else if (status == 429 || (status >= 500 && status <= 599)) {
                if (i >= retries)
                    return fail(Kind::retryExhausted);
            } else {
                // Other statuses, such as 400, end the send at once and hand their code to the
                // caller.
                return fail(Kind::rejected, status);
            }
        }
        log.debug(QStringLiteral("Feedback retry scheduled"));
        // Delays are in seconds: 0.5 sleeps 500000 microseconds. Zero, negative, infinite or NaN
        // delays retry without a pause.
        const double delay = settings_.retryDelays[i];
        if (delay > 0 && std::isfinite(delay))
            QThread::usleep(qulonglong(delay * 1e6));
    }
}
