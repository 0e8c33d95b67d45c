/*
 * Holds the fixed texts and symbols of the services and reduces each provider's state to one small
 * ProviderGlance. The glance() overloads fill that record, and isConnected(), statusColor() and
 * needsFirstLoad() decide from it alone, so they need no provider-specific code. The rest names
 * linked services and finds a web address in a text.
 */
#include "QuelboServicesSurfaceRules.h"

#include <QRegularExpression>

#include <QStringList>

namespace QuelboServicesSurfaceRules {

// The sidebar lists its cloud services in this order and skips Docker itself.
QList<QuelboServiceKind> allServices()
{
    return {QuelboServiceKind::docker, QuelboServiceKind::gcp, QuelboServiceKind::aws, QuelboServiceKind::azure};
}

QString title(QuelboServiceKind service)
{
    switch (service) {
    case QuelboServiceKind::docker:
        return QStringLiteral("Docker");
    case QuelboServiceKind::gcp:
        return QStringLiteral("Google Cloud");
    case QuelboServiceKind::aws:
        return QStringLiteral("Amazon Web Services");
    case QuelboServiceKind::azure:
        return QStringLiteral("Microsoft Azure");
    }
    return {};
}

QString symbol(QuelboServiceKind service)
{
    switch (service) {
    case QuelboServiceKind::docker:
        return QStringLiteral("shippingbox.fill");
    case QuelboServiceKind::gcp:
        return QStringLiteral("cloud.fill");
    case QuelboServiceKind::aws:
        return QStringLiteral("server.rack");
    case QuelboServiceKind::azure:
        return QStringLiteral("square.stack.3d.up.fill");
    }
    return {};
}

ProviderGlance glance(const QuelboCloudController::DockerState &docker)
{
    // Docker has no account to sign in to, so the presence of a status record serves both as
    // loaded state and as signed in.
    const bool engine = docker.status.has_value();
    return {docker.refreshing, docker.error.has_value(), engine, engine};
}

ProviderGlance glance(const QuelboCloudController::GoogleCloudState &gcloud)
{
    // A status without an active account counts as loaded but not signed in. The test of the
    // status must come first, since it guards the access to its field.
    return {gcloud.refreshing, gcloud.error.has_value(), gcloud.status.has_value(),
            gcloud.status && gcloud.status->activeAccount.has_value()};
}

ProviderGlance glance(const QuelboCloudController::AWSState &aws)
{
    return {aws.refreshing, aws.error.has_value(), aws.status.has_value(), aws.status && aws.status->accountID.has_value()};
}

ProviderGlance glance(const QuelboCloudController::AzureState &azure)
{
    return {azure.refreshing, azure.error.has_value(), azure.status.has_value(),
            azure.status && azure.status->activeSubscriptionID.has_value()};
}

ProviderGlance glance(QuelboServiceKind service, const QuelboCloudController &cloud)
{
    switch (service) {
    case QuelboServiceKind::docker:
        return glance(cloud.docker());
    case QuelboServiceKind::gcp:
        return glance(cloud.googleCloud());
    case QuelboServiceKind::aws:
        return glance(cloud.aws());
    case QuelboServiceKind::azure:
        return glance(cloud.azure());
    }
    return {};
}

// A running refresh or an error outweighs a known account, so a signed-in provider turns faint in
// statusColor() while it refreshes and regains its colour afterwards.
bool isConnected(const ProviderGlance &provider)
{
    return !provider.refreshing && !provider.hasError && provider.signedIn;
}

QColor statusColor(const ProviderGlance &provider, const QColor &connected, const QColor &faint)
{
    return isConnected(provider) ? connected : faint;
}

// Once a status is there this stays false, and the refreshing flag keeps a second load from being
// asked for while the first runs.
bool needsFirstLoad(const ProviderGlance &provider, bool helperAvailable)
{
    return helperAvailable && !provider.hasState && !provider.refreshing;
}

QuelboServiceKind serviceFor(QuelboCloudServiceLink::Provider provider)
{
    switch (provider) {
    case QuelboCloudServiceLink::Provider::googleCloud:
        return QuelboServiceKind::gcp;
    case QuelboCloudServiceLink::Provider::amazonWebServices:
        return QuelboServiceKind::aws;
    case QuelboCloudServiceLink::Provider::microsoftAzure:
        return QuelboServiceKind::azure;
    }
    // Reached only by a value outside the enumerators; the function has no empty result to give,
    // so it falls back to Google Cloud.
    return QuelboServiceKind::gcp;
}

QString serviceDisplayName(QuelboCloudServiceLink::Service service)
{
    switch (service) {
    case QuelboCloudServiceLink::Service::cloudRun:
        return QStringLiteral("Cloud Run");
    case QuelboCloudServiceLink::Service::appRunner:
        return QStringLiteral("App Runner");
    case QuelboCloudServiceLink::Service::containerApps:
        return QStringLiteral("Container Apps");
    }
    return {};
}

QString linkTitle(const QuelboCloudServiceLink &link)
{
    return serviceDisplayName(link.service) + QStringLiteral(" \u2192 ") + link.displayName;
}

QString linkSubtitle(const QuelboCloudServiceLink &link)
{
    QStringList parts;
    // Absent and empty parts are both left out, so the separator never stands alone: scope "shop"
    // and region "west" give "shop · west", the region by itself just "west".
    for (const auto &part : {link.scopeID, link.region})
        if (part && !part->isEmpty())
            parts.append(*part);
    return parts.join(QStringLiteral(" \u00B7 "));
}

} // namespace QuelboServicesSurfaceRules

namespace QuelboServicesSurfaceRules {

// Takes only the first address, which runs up to the next white space; a text without one gives no
// value.
std::optional<QString> webAddressIn(const QString &text)
{
    // Static, so the pattern is built once and shared by later calls.
    static const QRegularExpression address(QStringLiteral("https://\\S+"));
    const auto match = address.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QString link = match.captured(0);
    // Punctuation of the surrounding sentence is matched along with the address and is cut one
    // character at a time: an ending "/login)." loses the dot, then the bracket, and stops at
    // "/login".
    while (!link.isEmpty() && QStringLiteral(".,;)\"'").contains(link.back()))
        link.chop(1);
    return link;
}

} // namespace QuelboServicesSurfaceRules
