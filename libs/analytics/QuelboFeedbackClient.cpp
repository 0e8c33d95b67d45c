/*
 * Turns a feedback submission into one JSON request and judges the service's replies to it. A
 * submission is built from the client's settings, then checked for staleness and size before
 * anything goes out; those two failures come back as an already finished future. After that the
 * delivery object runs the attempts and hands each response to the judge function, which either
 * settles the result or leaves it open.
 */
#include "QuelboFeedbackClient.h"

#include "QuelboAnalyticsIdentity.h"
#include "libs/utilities/QuelboJson.h"
#include "QuelboAnalyticsDelivery.h"
#include "QuelboAnalyticsLogging.h"

#include <QJsonArray>
#include <QJsonDocument>

QuelboFeedbackClient::QuelboFeedbackClient(Settings settings)
    : settings_(std::move(settings))
{
}

QuelboAnalyticsResult<QuelboFeedbackSubmission> QuelboFeedbackClient::makeSubmission(
    const QString &text, const QList<QuelboFeedbackAttachment> &attachments, bool includeDiagnosticLogs,
    const std::optional<QuelboFeedbackContext> &context) const
{
    // The identity used here is the same one that send later compares the submission against, so a
    // submission made under another identity can be told apart.
    return prepareSubmission(text, attachments, includeDiagnosticLogs, context, settings_.identity, settings_.uuid,
                                  settings_.sessionID, settings_.diagnosticLogProvider);
}

namespace {
const auto clientContextFields = [](auto &m, auto &c) {
    m.required("platform", c.platform);
    m.optional("app_version", c.appVersion);
    m.optional("build_number", c.buildNumber);
    m.optional("device_family", c.deviceFamily);
    m.optional("os_version", c.osVersion);
    m.optional("sdk_version", c.sdkVersion);
    m.optional("device_model", c.deviceModel);
    m.optional("distribution_channel", c.distributionChannel,
               QuelboJson::enumeration(&distributionChannelRawValue, &distributionChannelFromRawValue));
    // Custom fields were checked finite when the context was made.
    m.optional("custom_fields", c.customFields);
};

// One attachment on the wire: its bytes in Base64.
struct WireAttachment {
    QString dataBase64;
    QString name;
    QString type;
};
const auto wireAttachmentFields = [](auto &m, auto &a) {
    m.required("data_base64", a.dataBase64);
    m.required("name", a.name);
    m.required("type", a.type);
};
// The service's reply to a feedback request (member names under the reading rule).
struct ServerReceipt {
    struct Feedback {
        QString feedbackId;
        static std::expected<Feedback, QString> fromJson(const QJsonObject &object)
        {
            return QuelboJson::read<Feedback>(QuelboJson::withRecordKeys(object), [](auto &m, auto &f) { m.required("feedback_id", f.feedbackId); });
        }
    };
    QString status;
    Feedback feedback;
    static std::expected<ServerReceipt, QString> fromJson(const QJsonObject &object)
    {
        // The request counts as delivered only when the status and the nested feedback id both
        // fit, so both are read as required members.
        return QuelboJson::read<ServerReceipt>(QuelboJson::withRecordKeys(object), [](auto &m, auto &r) {
            m.required("status", r.status);
            m.required("feedback", r.feedback);
        });
    }
};
} // namespace

// Base64 turns every 3 bytes into 4 characters, so the body is about a third larger than the
// attachments it carries: 3,000,000 bytes become 4,000,000 characters.
QByteArray QuelboFeedbackClient::encodeBody(const QuelboFeedbackSubmission &s)
{
    QJsonArray attachments;
    for (const auto &a : s.attachments)
        attachments.append(QuelboJson::write(WireAttachment{QString::fromLatin1(a.data().toBase64()), a.name(), a.mimeType()},
                                             wireAttachmentFields));
    QuelboJson::Writer body;
    body.set("attachments", QJsonValue(attachments))
        .set("bundle_id", s.bundleID)
        .set("client_context", QuelboJson::write(s.context, clientContextFields))
        .set("identifier_for_vendor", s.identifierForVendor)
        .set("installation_id", s.installationID)
        .set("request_id", uuidText(s.requestID))
        // The one member written as null when absent.
        .set("session_id", s.sessionID ? QJsonValue(*s.sessionID) : QJsonValue(QJsonValue::Null))
        .set("text", s.text)
        .set("user_id", s.userID);
    return QuelboJson::encodeEscapingSolidus(body.object());
}

QFuture<QuelboAnalyticsResult<QuelboFeedbackReceipt>> QuelboFeedbackClient::send(const QuelboFeedbackSubmission &submission) const
{
    using Kind = QuelboFeedbackError::Kind;
    using Result = QuelboAnalyticsResult<QuelboFeedbackReceipt>;
    using Verdict = std::optional<Result>;
    // Checked before encoding, so a stale submission costs neither the Base64 work nor a request.
    if (submissionIsStale(submission, settings_.identity))
        return QuelboAnalyticsFuture::ready(Result(std::unexpected(QuelboFeedbackError::make(Kind::staleSubmission))));
    const QByteArray body = encodeBody(submission);
    // The limit applies to the encoded body, not to the raw attachments. At 23068672 bytes (22
    // MiB), Base64 leaves room for less than 16.5 MiB of attachment data, since the text and other
    // members count too. A body of exactly the limit still passes.
    if (body.size() > maximumRequestBytes)
        return QuelboAnalyticsFuture::ready(Result(std::unexpected(QuelboFeedbackError::make(Kind::requestTooLarge))));
    // Always yields a filled verdict, so calling it ends the delivery. The status matters only for
    // a rejection; other kinds ignore it.
    auto fail = [](Kind kind, int status = 0) -> Verdict {
        analyticsLogError(QStringLiteral("Feedback delivery failed"));
        return Result(std::unexpected(kind == Kind::rejected ? QuelboFeedbackError::rejected(status) : QuelboFeedbackError::make(kind)));
    };
    QuelboAnalyticsDelivery<Result> delivery;
    delivery.transport = settings_.transport;
    delivery.request = serviceRequest(settings_.endpoint, QStringLiteral("f"), settings_.apiKey, body, 60);
    delivery.delays = settings_.retryDelays;
    delivery.attemptStarted = [](int attempt) { analyticsLogDebug(QStringLiteral("Sending feedback; attempt=%1").arg(attempt)); };
    delivery.retryScheduled = [] { analyticsLogDebug(QStringLiteral("Feedback retry scheduled")); };
    // The request id is copied because the judge runs when a reply arrives, by which time the
    // caller's submission may be gone. An empty verdict means the attempt settled nothing; on the
    // last attempt every path returns a filled one.
    delivery.judge = [fail, requestID = submission.requestID](const QuelboAnalyticsHttpResult &response, bool last) {
        const Verdict verdict = [&]() -> Verdict {
            if (!response) {
                analyticsLogError(QStringLiteral("Feedback transport failed"));
                // A transport failure is left open until the attempts run out, and only then
                // becomes retryExhausted.
                if (last)
                    return Result(std::unexpected(QuelboFeedbackError::make(Kind::retryExhausted)));
                return std::nullopt;
            }
            const int status = response->statusCode;
            if (status == 200 || status == 201) {
                const auto receipt = QuelboJson::decode<ServerReceipt>(response->body);
                // A success status alone is not enough: the receipt must name this very request.
                // The id in the reply is lowercased first, so a reply in capitals still matches;
                // this relies on uuidText giving lowercase.
                const bool matches = receipt && receipt->status == QLatin1String("ok")
                    && receipt->feedback.feedbackId.toLower() == uuidText(requestID);
                if (matches) {
                    analyticsLogInfo(QStringLiteral("Feedback accepted"));
                    return Result(QuelboFeedbackReceipt{requestID});
                }
                // An unreadable or mismatched receipt leaves it unknown whether the feedback was
                // stored, so it is tried again. The request was built once and keeps its
                // request_id.
                return last ? fail(Kind::invalidReceipt) : std::nullopt;
            }
            // A conflict is final even when attempts remain.
            if (status == 409)
                return fail(Kind::conflict);
            // The HTTP client's retries for these are over.
            if (status == 429 || (status >= 500 && status <= 599))
                return fail(Kind::retryExhausted);
            // Whatever is left, such as 400 or 404, is final too, and the error carries the
            // status.
            return fail(Kind::rejected, status);
        }();
        return QuelboAnalyticsFuture::ready(verdict);
    };
    return delivery.start();
}
