/*
 * Defines the error values that the library's operations return instead of throwing, and the
 * result type that carries them. Each error is a small comparable value: a kind, plus the text or
 * HTTP status that some kinds need. Static factories build them so that the extra fields fit the
 * kind. The error types meet in one variant, which serves as the error side of
 * QuelboAnalyticsResult.
 */
#pragma once

#include <QString>

#include <expected>
#include <variant>

// The library's own error: fixed English texts the user may see.
struct QuelboAnalyticsError {
    enum class Kind {
        invalidConfiguration,
        invalidEventName,
        invalidField,
        invalidProperty,
        notConfigured,
        alreadyConfigured,
        identityResolutionPending,
        staleIdentity,
        persistenceFailed,
    };
    Kind kind = Kind::notConfigured;
    QString payload; // message, or the refused event name

    // The factories fill the struct by position, so the order of the fields matters: kind first,
    // then payload. Kinds without a detail leave the payload empty, which keeps two errors of such
    // a kind equal.
    static QuelboAnalyticsError invalidConfiguration(const QString &m) { return {Kind::invalidConfiguration, m}; }
    static QuelboAnalyticsError invalidEventName(const QString &n) { return {Kind::invalidEventName, n}; }
    static QuelboAnalyticsError invalidField(const QString &m) { return {Kind::invalidField, m}; }
    static QuelboAnalyticsError invalidProperty(const QString &m) { return {Kind::invalidProperty, m}; }
    static QuelboAnalyticsError notConfigured() { return {Kind::notConfigured, {}}; }
    static QuelboAnalyticsError alreadyConfigured() { return {Kind::alreadyConfigured, {}}; }
    static QuelboAnalyticsError identityResolutionPending() { return {Kind::identityResolutionPending, {}}; }
    static QuelboAnalyticsError staleIdentity() { return {Kind::staleIdentity, {}}; }
    static QuelboAnalyticsError persistenceFailed() { return {Kind::persistenceFailed, {}}; }

    QString errorDescription() const;
    bool operator==(const QuelboAnalyticsError &) const = default;
};

// Errors of feedback rules and of delivering feedback.
struct QuelboFeedbackError {
    enum class Kind {
        invalidAttachment,
        invalidContext,
        rejected,
        invalidText,
        tooManyAttachments,
        attachmentsTooLarge,
        diagnosticsFailed,
        requestTooLarge,
        staleSubmission,
        conflict,
        invalidReceipt,
        retryExhausted,
    };
    Kind kind = Kind::invalidText;
    QString message;
    // Set by rejected() and left at 0 by the other factories. Equality includes it, so rejections
    // with 400 and 500 are different errors.
    int statusCode = 0;

    static QuelboFeedbackError invalidAttachment(const QString &m) { return {Kind::invalidAttachment, m, 0}; }
    static QuelboFeedbackError invalidContext(const QString &m) { return {Kind::invalidContext, m, 0}; }
    static QuelboFeedbackError rejected(int status) { return {Kind::rejected, {}, status}; }
    // For kinds that need neither message nor status. With Kind::rejected the text would read
    // "HTTP 0", and with Kind::invalidAttachment it would be empty.
    static QuelboFeedbackError make(Kind k) { return {k, {}, 0}; }

    QString errorDescription() const;
    bool operator==(const QuelboFeedbackError &) const = default;
};

// Errors of asking the service to delete the user's data. Only a rejection carries a status; the
// other kinds keep it at 0.
struct QuelboAnalyticsDataErasureError {
    enum class Kind { rejected, invalidReceipt, retryExhausted };
    Kind kind = Kind::invalidReceipt;
    qint64 statusCode = 0;

    static QuelboAnalyticsDataErasureError rejected(qint64 status) { return {Kind::rejected, status}; }
    static QuelboAnalyticsDataErasureError make(Kind k) { return {k, 0}; }

    QString errorDescription() const;
    bool operator==(const QuelboAnalyticsDataErasureError &) const = default;
};

// A failure of the system underneath: a file operation or a network exchange.
struct QuelboAnalyticsSystemError {
    QString description;
    // Compares the text itself, so the same failure described in different words counts as
    // unequal.
    bool operator==(const QuelboAnalyticsSystemError &) const = default;
};

using QuelboAnalyticsFailure = std::variant<QuelboAnalyticsError, QuelboFeedbackError, QuelboAnalyticsDataErasureError, QuelboAnalyticsSystemError>;

QString describeAnalyticsFailure(const QuelboAnalyticsFailure &failure);

// A value of T or one failure, never both; T may be void when only success matters. An error of a
// concrete type can be returned through std::unexpected, as the variant takes it in by itself.
template <typename T>
using QuelboAnalyticsResult = std::expected<T, QuelboAnalyticsFailure>;
