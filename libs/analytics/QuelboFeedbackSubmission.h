/*
 * Defines the values that feedback passes through on its way to being sent. Attachments and caller
 * context can be built only through their checking make() functions, so holding one means that its
 * rules were met. prepareSubmission() combines them with an identity into a plain submission, and
 * submissionIsStale() later compares that submission with a current identity.
 */
#pragma once

#include "QuelboAnalyticsTransport.h"
#include "QuelboAnalyticsEvent.h"

#include <QSet>
#include <QUuid>

// Has no setters, so the checked values change only by assigning another attachment. Equality
// compares the full contents as well as name and type.
class QuelboFeedbackAttachment {
public:
    // 15 × 1024 × 1024 bytes, or 15 MiB. It bounds a single attachment and also the sum of those
    // in one submission.
    static constexpr qint64 maximumTotalDecodedBytes = 15728640;
    static const QSet<QString> &allowedMIMETypes();
    static const QMap<QString, QString> &extensionMIMETypes(); // lower-case extension to MIME type

    static std::expected<QuelboFeedbackAttachment, QuelboFeedbackError> make(const QString &name, const QString &mimeType,
                                                                           const QByteArray &data);
    // Reads the whole file into memory and blocks while doing so. The attachment keeps the file
    // name without its folder.
    static QuelboAnalyticsResult<QuelboFeedbackAttachment> fromFile(const QString &path);
    // Reads the chosen files, in order, within a byte budget. Blocking: call
    // it off the main thread.
    static QuelboAnalyticsResult<QList<QuelboFeedbackAttachment>> fromFiles(const QStringList &paths, qint64 byteBudget);

    const QString &name() const { return name_; }
    const QString &mimeType() const { return mimeType_; }
    const QByteArray &data() const { return data_; }
    bool operator==(const QuelboFeedbackAttachment &) const = default;

private:
    // Private because it checks nothing; make() calls it once the values have passed.
    QuelboFeedbackAttachment(QString n, QString m, QByteArray d) : name_(std::move(n)), mimeType_(std::move(m)), data_(std::move(d)) {}
    QString name_;
    QString mimeType_;
    QByteArray data_;
};

// Optional details from the caller that prepareSubmission() lays over the identity's own.
class QuelboFeedbackContext {
public:
    // With no arguments this succeeds and gives a context that adds nothing to a submission.
    static std::expected<QuelboFeedbackContext, QuelboFeedbackError> make(
        const std::optional<QString> &deviceModel = std::nullopt,
        std::optional<QuelboAnalyticsDistributionChannel> distributionChannel = std::nullopt,
        const QuelboAnalyticsProperties &customFields = {});
    const std::optional<QString> &deviceModel() const { return deviceModel_; }
    std::optional<QuelboAnalyticsDistributionChannel> distributionChannel() const { return distributionChannel_; }
    const QuelboAnalyticsProperties &customFields() const { return customFields_; }
    bool operator==(const QuelboFeedbackContext &) const = default;

private:
    QuelboFeedbackContext() = default;
    std::optional<QString> deviceModel_;
    std::optional<QuelboAnalyticsDistributionChannel> distributionChannel_;
    QuelboAnalyticsProperties customFields_;
};

// prepareSubmission() fills this by position, so inserting or reordering fields means changing its
// initializer too.
struct QuelboFeedbackClientContext {
    QString platform;
    std::optional<QString> appVersion;
    std::optional<QString> buildNumber;
    std::optional<QString> deviceFamily;
    std::optional<QString> osVersion;
    std::optional<QString> sdkVersion;
    std::optional<QString> deviceModel;
    std::optional<QuelboAnalyticsDistributionChannel> distributionChannel;
    std::optional<QuelboAnalyticsProperties> customFields;
    bool operator==(const QuelboFeedbackClientContext &) const = default;
};

struct QuelboFeedbackSubmission {
    // Made once per preparation; sending the same submission again repeats it.
    QUuid requestID;
    // Kept as typed: surrounding white space is ignored only when testing for blank text.
    QString text;
    QList<QuelboFeedbackAttachment> attachments;
    QString bundleID;
    QString userID;
    QString installationID;
    std::optional<QString> identifierForVendor;
    std::optional<QString> sessionID;
    // Copied from the identity and caller context at preparation, so later changes to them do not
    // reach it.
    QuelboFeedbackClientContext context;
};

struct QuelboFeedbackReceipt {
    QUuid feedbackID;
    bool operator==(const QuelboFeedbackReceipt &) const = default;
};

// Blocking source of the application's diagnostic log; may run on any thread.
using QuelboAnalyticsDiagnosticLogProvider = std::function<QuelboAnalyticsResult<std::optional<QString>>()>;

// Control characters out, credentials, e-mail addresses and web addresses
// redacted, cut to 512 KiB of UTF-8.
QString sanitizeDiagnosticLog(const QString &log);

// The sender as known at one moment: copied into a submission when it is prepared, and compared
// with it later to find out whether it still applies.
struct QuelboFeedbackIdentity {
    QuelboAnalyticsAppMetadata metadata;
    QString userID;
    QString installationID;
    std::optional<QuelboAnalyticsDistributionChannel> distributionChannel;
};

// Prepares a submission (text rules, diagnostic log, attachment limits,
// identity and session). Blocking while the provider runs.
QuelboAnalyticsResult<QuelboFeedbackSubmission> prepareSubmission(
    const QString &text, const QList<QuelboFeedbackAttachment> &attachments, bool includeDiagnosticLogs,
    const std::optional<QuelboFeedbackContext> &context, const QuelboFeedbackIdentity &identity,
    const std::function<QUuid()> &uuid, const std::function<std::optional<QUuid>()> &sessionID,
    const QuelboAnalyticsDiagnosticLogProvider &diagnosticLogProvider);

// True when the bundle, user, installation or vendor identifier differs from the one the
// submission was prepared with.
bool submissionIsStale(const QuelboFeedbackSubmission &submission, const QuelboFeedbackIdentity &identity);
