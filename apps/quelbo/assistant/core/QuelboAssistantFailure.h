#pragma once

#include "QuelboAssistantCredentialError.h"
#include "QuelboAssistantProviderError.h"

#include <QString>

#include <expected>
#include <variant>

// A failure of the network transfer itself, passed on as the platform gave
// it (a certificate failure, a transfer cancelled by the network layer, or
// the catalogue's time-out); `code` is a QNetworkReply::NetworkError.
struct QuelboAssistantTransportError {
    int code = 0;
    QString description;
    bool operator==(const QuelboAssistantTransportError &) const = default;
};

// What a provider operation can fail with. A stop requested by the caller is
// not a failure: the operation's future is cancelled instead.
using QuelboAssistantFailure =
    std::variant<QuelboAssistantProviderError, QuelboAssistantCredentialError, QuelboAssistantTransportError>;

QString quelboAssistantFailureDescription(const QuelboAssistantFailure &failure);

template <class T>
using QuelboAssistantResult = std::expected<T, QuelboAssistantFailure>;
