#pragma once

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "support/FakeHelper.h"

#include <QFileInfo>

#include <memory>

// A client whose transport reaches `fake`, a Helper run by this test process;
// the fake must be started before the client sends. The transport may outlive
// the fake and the client (a terminal close still queued in the background
// reconnects after the test): it keeps the socket path, never the fake.
inline std::unique_ptr<QuelboHelperClient> makeFakeHelperClient(const FakeHelper &fake)
{
    auto transport = std::make_shared<QuelboHelperSocketTransport>([socketPath = fake.socketPath()] {
        QuelboHelperEndpoint endpoint;
        endpoint.socketPath = socketPath;
        endpoint.executablePath = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        endpoint.startOnDemand = false;
        return endpoint;
    });
    return std::make_unique<QuelboHelperClient>(transport);
}
