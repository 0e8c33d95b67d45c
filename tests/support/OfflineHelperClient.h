#pragma once

#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

// A Helper client that reaches no Helper: its socket is a path nobody
// listens on, and it never starts one. For the models of a test that has
// no Helper of its own, so nothing it does reaches the user's. It lives
// as long as the process: requests still on its workers when a test ends
// must not outlive it.
inline QuelboHelperClient &offlineHelperClient()
{
    static auto *client = new QuelboHelperClient(std::make_shared<QuelboHelperSocketTransport>([] {
        QuelboHelperEndpoint endpoint;
        endpoint.socketPath = QDir::temp().filePath(
            QStringLiteral("quelbo-no-helper-%1.socket").arg(QCoreApplication::applicationPid()));
        endpoint.startOnDemand = false;
        return endpoint;
    }));
    return *client;
}
