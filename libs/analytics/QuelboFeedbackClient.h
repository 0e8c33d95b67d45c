#pragma once

#include "QuelboFeedbackSubmission.h"

#include <QFuture>
#include <QUrl>

#include <memory>


// Delivers feedback to the analytics service with bounded retries and a
// checked receipt. Holds no mutable state. Sending returns at once; call it
// on a thread that turns an event loop (the main thread), which carries
// the exchange and its retries.
class QuelboFeedbackClient {
public:
    struct Settings {
        QUrl endpoint;
        QString apiKey;
        QuelboFeedbackIdentity identity;
        std::shared_ptr<QuelboAnalyticsTransport> transport;
        std::function<QUuid()> uuid;
        std::function<std::optional<QUuid>()> sessionID;
        QuelboAnalyticsDiagnosticLogProvider diagnosticLogProvider;
        QList<double> retryDelays{1, 2, 4};
    };

    explicit QuelboFeedbackClient(Settings settings);

    QuelboAnalyticsResult<QuelboFeedbackSubmission> makeSubmission(const QString &text, const QList<QuelboFeedbackAttachment> &attachments,
                                                        bool includeDiagnosticLogs,
                                                        const std::optional<QuelboFeedbackContext> &context) const;
    QFuture<QuelboAnalyticsResult<QuelboFeedbackReceipt>> send(const QuelboFeedbackSubmission &submission) const;

    static QByteArray encodeBody(const QuelboFeedbackSubmission &submission);
    static constexpr qint64 maximumRequestBytes = 23068672;

private:
    Settings settings_;
};
