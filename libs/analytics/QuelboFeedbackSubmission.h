#pragma once

#include "QuelboAnalyticsTransport.h"
#include "QuelboAnalyticsEvent.h"

#include <QSet>
#include <QUuid>

class MivraFeedbackAttachment {
public:
    static constexpr qint64 maximumTotalDecodedBytes = 15728640;
    static const QSet<QString> &allowedMIMETypes();
    static const QMap<QString, QString> &extensionMIMETypes(); // lower-case extension to MIME type

    static std::expected<MivraFeedbackAttachment, MivraFeedbackError> make(const QString &name, const QString &mimeType,
                                                                           const QByteArray &data);
    static MivraResult<MivraFeedbackAttachment> fromFile(const QString &path);
    // Reads the chosen files, in order, within a byte budget. Blocking: call
    // it off the main thread.
    static MivraResult<QList<MivraFeedbackAttachment>> fromFiles(const QStringList &paths, qint64 byteBudget);

    const QString &name() const { return name_; }
    const QString &mimeType() const { return mimeType_; }
    const QByteArray &data() const { return data_; }
    bool operator==(const MivraFeedbackAttachment &) const = default;

private:
    MivraFeedbackAttachment(QString n, QString m, QByteArray d) : name_(std::move(n)), mimeType_(std::move(m)), data_(std::move(d)) {}
    QString name_;
    QString mimeType_;
    QByteArray data_;
};

class MivraFeedbackContext {
public:
    static std::expected<MivraFeedbackContext, MivraFeedbackError> make(
        const std::optional<QString> &deviceModel = std::nullopt,
        std::optional<MivraDistributionChannel> distributionChannel = std::nullopt,
        const MivraProperties &customFields = {});
    const std::optional<QString> &deviceModel() const { return deviceModel_; }
    std::optional<MivraDistributionChannel> distributionChannel() const { return distributionChannel_; }
    const MivraProperties &customFields() const { return customFields_; }
    bool operator==(const MivraFeedbackContext &) const = default;

private:
    MivraFeedbackContext() = default;
    std::optional<QString> deviceModel_;
    std::optional<MivraDistributionChannel> distributionChannel_;
    MivraProperties customFields_;
};

struct MivraFeedbackClientContext {
    QString platform;
    std::optional<QString> appVersion;
    std::optional<QString> buildNumber;
    std::optional<QString> deviceFamily;
    std::optional<QString> osVersion;
    std::optional<QString> sdkVersion;
    std::optional<QString> deviceModel;
    std::optional<MivraDistributionChannel> distributionChannel;
    std::optional<MivraProperties> customFields;
    bool operator==(const MivraFeedbackClientContext &) const = default;
};

struct MivraFeedbackSubmission {
    QUuid requestID;
    QString text;
    QList<MivraFeedbackAttachment> attachments;
    QString bundleID;
    QString userID;
    QString installationID;
    std::optional<QString> identifierForVendor;
    std::optional<QString> sessionID;
    MivraFeedbackClientContext context;
};

struct MivraFeedbackReceipt {
    QUuid feedbackID;
    bool operator==(const MivraFeedbackReceipt &) const = default;
};

// Blocking source of the application's diagnostic log; may run on any thread.
using MivraDiagnosticLogProvider = std::function<MivraResult<std::optional<QString>>()>;

// Control characters out, credentials, e-mail addresses and web addresses
// redacted, cut to 512 KiB of UTF-8.
QString sanitizeDiagnosticLog(const QString &log);

struct MivraFeedbackIdentity {
    MivraAppMetadata metadata;
    QString userID;
    QString installationID;
    std::optional<MivraDistributionChannel> distributionChannel;
};

// Prepares a submission (text rules, diagnostic log, attachment limits,
// identity and session). Blocking while the provider runs.
MivraResult<MivraFeedbackSubmission> mivraPrepareSubmission(
    const QString &text, const QList<MivraFeedbackAttachment> &attachments, bool includeDiagnosticLogs,
    const std::optional<MivraFeedbackContext> &context, const MivraFeedbackIdentity &identity,
    const std::function<QUuid()> &uuid, const std::function<std::optional<QUuid>()> &sessionID,
    const MivraDiagnosticLogProvider &diagnosticLogProvider);

bool mivraSubmissionIsStale(const MivraFeedbackSubmission &submission, const MivraFeedbackIdentity &identity);
