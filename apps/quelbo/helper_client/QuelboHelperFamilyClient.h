#pragma once

#include "apps/quelbo/helper_client/QuelboHelperClient.h"

// The base of each request family's client (QuelboHelper<Family>Client): it
// sends through the one QuelboHelperClient that owns it, and reaches other
// families only through that client's accessors.
class QuelboHelperFamilyClient {
public:
    using Error = QuelboExternalHelperError;
    template <typename T>
    using Result = QuelboHelperClient::Result<T>;

    explicit QuelboHelperFamilyClient(QuelboHelperClient &client) : client_(client) {}
    QuelboHelperFamilyClient(const QuelboHelperFamilyClient &) = delete;
    QuelboHelperFamilyClient &operator=(const QuelboHelperFamilyClient &) = delete;

protected:
    ~QuelboHelperFamilyClient() = default;

    QuelboHelperClient &client_;
};
