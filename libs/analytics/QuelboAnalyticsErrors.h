#pragma once

#include <QString>

#include <expected>
#include <variant>

// The library's own error: fixed English texts the user may see.
struct MivraError {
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

    static MivraError invalidConfiguration(const QString &m) { return {Kind::invalidConfiguration, m}; }
    static MivraError invalidEventName(const QString &n) { return {Kind::invalidEventName, n}; }
    static MivraError invalidField(const QString &m) { return {Kind::invalidField, m}; }
    static MivraError invalidProperty(const QString &m) { return {Kind::invalidProperty, m}; }
    static MivraError notConfigured() { return {Kind::notConfigured, {}}; }
    static MivraError alreadyConfigured() { return {Kind::alreadyConfigured, {}}; }
    static MivraError identityResolutionPending() { return {Kind::identityResolutionPending, {}}; }
    static MivraError staleIdentity() { return {Kind::staleIdentity, {}}; }
    static MivraError persistenceFailed() { return {Kind::persistenceFailed, {}}; }

    QString errorDescription() const;
    bool operator==(const MivraError &) const = default;
};

// Errors of feedback rules and of delivering feedback.
struct MivraFeedbackError {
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
    int statusCode = 0;

    static MivraFeedbackError invalidAttachment(const QString &m) { return {Kind::invalidAttachment, m, 0}; }
    static MivraFeedbackError invalidContext(const QString &m) { return {Kind::invalidContext, m, 0}; }
    static MivraFeedbackError rejected(int status) { return {Kind::rejected, {}, status}; }
    static MivraFeedbackError make(Kind k) { return {k, {}, 0}; }

    QString errorDescription() const;
    bool operator==(const MivraFeedbackError &) const = default;
};

struct MivraDataErasureError {
    enum class Kind { rejected, invalidReceipt, retryExhausted };
    Kind kind = Kind::invalidReceipt;
    qint64 statusCode = 0;

    static MivraDataErasureError rejected(qint64 status) { return {Kind::rejected, status}; }
    static MivraDataErasureError make(Kind k) { return {k, 0}; }

    QString errorDescription() const;
    bool operator==(const MivraDataErasureError &) const = default;
};

// A failure of the system underneath: a file operation or a network exchange.
struct MivraSystemError {
    QString description;
    bool operator==(const MivraSystemError &) const = default;
};

using MivraFailure = std::variant<MivraError, MivraFeedbackError, MivraDataErasureError, MivraSystemError>;

QString describeMivraFailure(const MivraFailure &failure);

template <typename T>
using MivraResult = std::expected<T, MivraFailure>;
