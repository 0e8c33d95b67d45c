#pragma once

#include "QuelboFeedbackSubmission.h"

#include <QUrl>

#include <memory>

class MivraLog;

// Delivers feedback to the analytics service with bounded retries and a
// checked receipt. Holds no mutable state; blocking, so call it off the
// main thread.
class MivraFeedbackClient {
public:
    struct Settings {
        QUrl endpoint;
        QString apiKey;
        MivraFeedbackIdentity identity;
        std::shared_ptr<MivraTransport> transport;
        std::function<QUuid()> uuid;
        std::function<std::optional<QUuid>()> sessionID;
        MivraDiagnosticLogProvider diagnosticLogProvider;
        QList<double> retryDelays{1, 2, 4};
        std::shared_ptr<MivraLog> log;
    };

    explicit MivraFeedbackClient(Settings settings);

    MivraResult<MivraFeedbackSubmission> makeSubmission(const QString &text, const QList<MivraFeedbackAttachment> &attachments,
                                                        bool includeDiagnosticLogs,
                                                        const std::optional<MivraFeedbackContext> &context) const;
    MivraResult<MivraFeedbackReceipt> send(const MivraFeedbackSubmission &submission) const;

    static QByteArray encodeBody(const MivraFeedbackSubmission &submission);
    static constexpr qint64 maximumRequestBytes = 23068672;

private:
    Settings settings_;
};
