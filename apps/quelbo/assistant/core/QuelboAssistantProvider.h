#pragma once

#include "QuelboAssistantFailure.h"
#include "QuelboAssistantMessage.h"
#include "QuelboAssistantProviderID.h"

#include <QFuture>
#include <QStringList>
#include <QUrl>

#include <functional>

// The interface of every assistant service. Operations are started from the
// thread that made the provider (the main thread) and never block it; a
// caller stops one by cancelling its future, which is not a failure.
class QuelboAssistantProvider {
public:
    // Receives each new, non-empty piece of reply text on the provider's
    // thread; the provider reads no further until it has returned.
    using DeltaHandler = std::function<void(const QString &)>;

    virtual ~QuelboAssistantProvider() = default;

    virtual QuelboAssistantProviderID providerID() const = 0;
    QString displayName() const { return quelboAssistantProviderDisplayName(providerID()); }
    QUrl setupURL() const { return quelboAssistantProviderSetupURL(providerID()); }

    // The model names that stream() accepts, in menu order; empty is valid.
    virtual QFuture<QuelboAssistantResult<QStringList>> availableModels() = 0;

    // Sends the whole conversation in one request and delivers the reply.
    // The future holds a value once the reply ended as the service marks a
    // complete reply; text already delivered stays delivered on failure.
    virtual QFuture<QuelboAssistantResult<void>> stream(const QList<QuelboAssistantMessage> &messages,
                                                         const QString &model, DeltaHandler onDelta) = 0;
};
