#pragma once

#include "QuelboServicesSurfaceState.h"

#include "apps/quelbo/project/QuelboCloudServiceLink.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// The services surface's decisions that need no widget: the services'
// titles and symbols, when a service counts as connected, when showing it
// loads it, and the texts of the project's linked services.
namespace QuelboServicesSurfaceRules {

// The four services in the sidebar's order.
QList<QuelboServiceKind> allServices();
QString title(QuelboServiceKind service);
QString symbol(QuelboServiceKind service);

// What the surface looks at of one provider's state.
struct ProviderGlance {
    bool refreshing = false;
    bool hasError = false; // the provider-wide error; per-list errors do not count
    bool hasState = false; // Docker: a server version; a cloud: a status record
    bool signedIn = false; // Docker: a server version; a cloud: an account or subscription
    bool operator==(const ProviderGlance &) const = default;
};
ProviderGlance glance(const QuelboCloudController::DockerState &docker);
ProviderGlance glance(const QuelboCloudController::GoogleCloudState &gcloud);
ProviderGlance glance(const QuelboCloudController::AWSState &aws);
ProviderGlance glance(const QuelboCloudController::AzureState &azure);
ProviderGlance glance(QuelboServiceKind service, const QuelboCloudController &cloud);

// Connected: signed in (or an engine answering), no error, no refresh running.
bool isConnected(const ProviderGlance &provider);
// The status dot: the connected colour when connected, the faint tone otherwise.
QColor statusColor(const ProviderGlance &provider, const QColor &connected, const QColor &faint);
// Showing a service loads it once the Helper is there and nothing was read yet.
bool needsFirstLoad(const ProviderGlance &provider, bool helperAvailable);

// The first web address in a tool's output (the sign-in page it asks the
// user to open), without the punctuation that closes its sentence.
std::optional<QString> webAddressIn(const QString &text);

// ---- Linked services -----------------------------------------------------------------
QuelboServiceKind serviceFor(QuelboCloudServiceLink::Provider provider);
QString serviceDisplayName(QuelboCloudServiceLink::Service service);
// "Cloud Run → my-api"
QString linkTitle(const QuelboCloudServiceLink &link);
// The scope and the region that are there and not empty, joined with " · ".
QString linkSubtitle(const QuelboCloudServiceLink &link);

} // namespace QuelboServicesSurfaceRules
