#pragma once

#include "apps/quelbo/helper_client/QuelboHelperFamilyClient.h"
#include "libs/helper_protocol/QuelboHelperMaintenanceTypes.h"
#include "libs/helper_protocol/QuelboHelperReleaseTypes.h"

#include <QFuture>
#include <QUrl>

#include <optional>

// The Helper's own upkeep: its technical status, uninstall and restart, the
// MCP switch, and the release feed that offers newer Helpers.
class QuelboHelperMaintenanceClient final : public QuelboHelperFamilyClient {
public:
    using QuelboHelperFamilyClient::QuelboHelperFamilyClient;

    using HelperTechnicalStatus = QuelboHelperWire::HelperTechnicalStatus;
    using HelperRelease = QuelboHelperWire::HelperRelease;
    using HelperUninstallResponse = QuelboHelperWire::HelperUninstallResponse;
    using HelperRestartResponse = QuelboHelperWire::HelperRestartResponse;
    using MCPEnabledPayload = QuelboHelperWire::MCPEnabledPayload;
    using MCPControlResponse = QuelboHelperWire::MCPControlResponse;

    // --- Technical status -------------------------------------------------
    Result<HelperTechnicalStatus> technicalStatus() const;
    Result<HelperTechnicalStatus> technicalStatusWithRetry() const;

    // --- Maintenance ------------------------------------------------------
    Result<HelperUninstallResponse> uninstallHelper() const;
    Result<HelperRestartResponse> restartHelper() const;
    Result<MCPControlResponse> setMCPEnabled(bool enabled) const;

    // --- Release feed -----------------------------------------------------
    // The stable channel's document on the release bucket (https).
    static QUrl stableReleaseFeedURL();
    // The accepted release of the feed, or nothing on any failure. Plain
    // http is accepted only for a loopback feed (tests play the feed there).
    static QFuture<std::optional<HelperRelease>> latestRelease(const QUrl &feedURL = stableReleaseFeedURL());
    // The checks a fetched release must pass to be offered.
    static bool isAcceptableRelease(const HelperRelease &release, const QUrl &feedURL);
};
