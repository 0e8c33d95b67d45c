#pragma once

#include "QuelboAssistantProviderError.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <optional>

// The shared checks that turn HTTP answers and network failures into
// provider errors.

// The largest part of a failed streamed response that is read for its message.
inline constexpr qsizetype quelboProviderStreamErrorBodyLimit = 65536;

// `status` is absent when the answer was not an HTTP response. 200-299 pass;
// 401 and 403 are unauthorized (with the body's message, so the user reads
// the service's reason), 429 rate limited (with the wait its Retry-After
// header asks for, in seconds or as an HTTP date), anything else a server
// error carrying the status and the body's message.
std::expected<void, QuelboAssistantProviderError> validateProviderResponse(std::optional<int> status,
                                                                           const QString &provider,
                                                                           const std::optional<QByteArray> &body,
                                                                           const QByteArray &retryAfter = {});

// The service's own message from an {"error": {"message": ...}} body: trimmed,
// cut to 500 characters, absent when there is none.
std::optional<QString> providerErrorMessage(const std::optional<QByteArray> &body);
// A service's message as it is shown: trimmed, cut to 500 characters, none
// when nothing is left.
std::optional<QString> providerMessageText(const QString &message);

// True for the transfer failures that mean the service cannot be reached:
// cannot connect, host not found, connection lost, no network, timed out.
// `code` is a QNetworkReply::NetworkError.
bool isProviderConnectivityError(int code);
