#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include "libs/utilities/QuelboJson.h"

#include <chrono>
#include <thread>

std::optional<QuelboHelperClient::HelperStatus> QuelboHelperClient::status() const
{
    // The probe: every failure looks the same to callers, no status at all.
    const auto reply = send(makeRequest(QStringLiteral("v1/status"), QString(), 3));
    if (!reply || reply->response.statusCode != 200)
        return std::nullopt;
    auto decoded = QuelboJson::decode<HelperStatus>(reply->body);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

QuelboHelperClient::Result<QuelboHelperClient::HelperTechnicalStatus>
QuelboHelperClient::technicalStatus() const
{
    const auto reply = send(makeRequest(QStringLiteral("v1/helper/technical-status"), QString(), 3));
    if (!reply)
        return std::unexpected(reply.error());
    if (auto error = quelboHelperStatusError(QuelboHelperReplyPolicy::diagnostic, reply->response.statusCode))
        return std::unexpected(*error);
    auto decoded = QuelboJson::decode<HelperTechnicalStatus>(reply->body);
    if (!decoded)
        return std::unexpected(Error::decodingFailed(decoded.error()));
    return *decoded;
}

QuelboHelperClient::Result<QuelboHelperClient::HelperTechnicalStatus>
QuelboHelperClient::technicalStatusWithRetry() const
{
    auto first = technicalStatus();
    if (first || !isTransientHelperError(first.error()))
        return first;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    return technicalStatus();
}
