/*
 * Builds a workspace session on a project folder inside a temporary home, wired to a client whose
 * endpoint names a socket that nothing here creates and turns starting on demand off.
 */
#pragma once

#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperSocketTransport.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/TempHome.h"

#include <QDir>

#include <memory>

// A project window's session on an empty folder of a temporary home, with
// no Helper: the window asks for nothing while it is measured.
struct ProjectWithoutHelper {
    // Declaration order matters: path and defaults are built from home, and destruction runs
    // backwards, so session goes before the client, registry and defaults it was given pointers
    // to.
    TempHome home;
    QString path = home.path() + QStringLiteral("/project");
    QuelboSettingsStore defaults{home.path() + QStringLiteral("/defaults.json")};
    QuelboWorkspaceRegistry registry;
    std::unique_ptr<QuelboHelperClient> client;
    std::unique_ptr<QuelboWorkspaceSession> session;

    ProjectWithoutHelper()
    {
        QuelboAppFolders::setupAppSupportFolders();
        QDir().mkpath(path);
        // The callback captures this and reads home when called, so the object must stay at the
        // address where it was built.
        client = std::make_unique<QuelboHelperClient>(std::make_shared<QuelboHelperSocketTransport>([this] {
            QuelboHelperEndpoint endpoint;
            endpoint.socketPath = home.path() + QStringLiteral("/no-helper");
            endpoint.startOnDemand = false;
            return endpoint;
        }));
        QuelboWorkspaceSession::Services services;
        services.model.helperClient = client.get();
        services.model.defaults = &defaults;
        services.registry = &registry;
        session = std::make_unique<QuelboWorkspaceSession>(QUrl::fromLocalFile(path), services);
    }
};
