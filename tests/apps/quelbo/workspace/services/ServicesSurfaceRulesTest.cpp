/*
 * Checks how a cloud provider's state is reduced to the little the services surface needs, and how
 * that surface remembers its own view. States of different provider types go through one glance
 * function, so the same connected, colour and first-load rules can be asked of Docker, Google
 * Cloud, AWS and Azure alike. The rule tests run tables of cases whose name is printed on a
 * failure. The last test drives a single state object through a sequence of selections and
 * toggles, where each expectation depends on the calls before it.
 */
#include "apps/quelbo/environment/services/model/QuelboServicesSurfaceRules.h"
#include "apps/quelbo/environment/services/model/QuelboServicesSurfaceState.h"

#include <gtest/gtest.h>

namespace Rules = QuelboServicesSurfaceRules;
using Cloud = QuelboCloudController;

namespace {

struct GlanceCase {
    const char *name;
    Rules::ProviderGlance glance;
    bool connected;
};

// The three flags are independent, so a case can combine a known engine with a running refresh or
// an error. Without an engine the status stays unset, which stands for a Docker that has not been
// read yet.
Cloud::DockerState dockerState(bool engine, bool refreshing, bool error)
{
    Cloud::DockerState state;
    if (engine)
        state.status = Cloud::DockerEngine{QStringLiteral("default"), QStringLiteral("27.3.1")};
    state.refreshing = refreshing;
    if (error)
        state.error = QStringLiteral("Docker could not list its containers.");
    return state;
}

} // namespace

// Each provider's own idea of "there": Docker an engine version, Google
// Cloud an account, AWS an account ID, Azure a subscription.
TEST(ServicesSurfaceRulesTest, AServiceIsConnectedOnlyWhenSignedInWithoutErrorOrRefresh)
{
    Cloud::GoogleCloudState gcloudNoAccount;
    // The status must hold a value before the arrow can write into it. This gives a tool that was
    // read and is installed but has no account, which differs from one never read.
    gcloudNoAccount.status = QuelboHelperWire::GCloudStatus{};
    gcloudNoAccount.status->installed = true;
    Cloud::GoogleCloudState gcloudSignedIn = gcloudNoAccount;
    gcloudSignedIn.status->activeAccount = QStringLiteral("dev@example.com");
    // Copied from the signed-in state, so the failed "sql" list is the only difference. An entry
    // in resourceErrors leaves the provider connected, while the general error set on the AWS
    // state below does not.
    Cloud::GoogleCloudState gcloudResourceErrorOnly = gcloudSignedIn;
    gcloudResourceErrorOnly.resourceErrors.insert(QStringLiteral("sql"), QStringLiteral("denied"));

    Cloud::AWSState awsWithAccount;
    awsWithAccount.status = QuelboHelperWire::AWSStatus{};
    awsWithAccount.status->accountID = QStringLiteral("123456789012");
    Cloud::AWSState awsWithError = awsWithAccount;
    awsWithError.error = QStringLiteral("The security token is invalid.");

    Cloud::AzureState azureNoSubscription;
    azureNoSubscription.status = QuelboHelperWire::AzureStatus{};
    Cloud::AzureState azureSubscribed = azureNoSubscription;
    azureSubscribed.status->activeSubscriptionID = QStringLiteral("sub-1");
    Cloud::AzureState azureRefreshing = azureSubscribed;
    // The subscription is still present here, so the refresh alone is what makes this state count
    // as not connected.
    azureRefreshing.refreshing = true;

    const QList<GlanceCase> cases = {
        {"docker never checked", Rules::glance(dockerState(false, false, false)), false},
        {"docker with an engine", Rules::glance(dockerState(true, false, false)), true},
        {"docker refreshing", Rules::glance(dockerState(true, true, false)), false},
        {"docker with an error", Rules::glance(dockerState(true, false, true)), false},
        {"gcloud without an account", Rules::glance(gcloudNoAccount), false},
        {"gcloud signed in", Rules::glance(gcloudSignedIn), true},
        {"gcloud with a list error only", Rules::glance(gcloudResourceErrorOnly), true},
        {"aws with an account", Rules::glance(awsWithAccount), true},
        {"aws with an account and an error", Rules::glance(awsWithError), false},
        {"azure without a subscription", Rules::glance(azureNoSubscription), false},
        {"azure subscribed", Rules::glance(azureSubscribed), true},
        {"azure refreshing", Rules::glance(azureRefreshing), false},
    };
    // The two colours differ, so the comparison below shows which argument was handed back. The
    // rules pick between the caller's colours and bring none of their own.
    const QColor faint(255, 255, 255, 77), connected(0, 200, 0);
    for (const auto &c : cases) {
        EXPECT_EQ(Rules::isConnected(c.glance), c.connected) << c.name;
        EXPECT_EQ(Rules::statusColor(c.glance, connected, faint), c.connected ? connected : faint) << c.name;
    }
}

TEST(ServicesSurfaceRulesTest, ShowingAServiceLoadsItOnlyWithTheHelperAndNothingReadOrRunning)
{
    struct Case {
        const char *name;
        Rules::ProviderGlance glance;
        bool helper;
        bool loads;
    };
    // A load needs the Helper, no status and no refresh under way. The refresh case has no engine
    // either, so only its refreshing flag holds the load back; without that check, showing the
    // service twice could start a second load.
    const QList<Case> cases = {
        {"nothing read, Helper there", Rules::glance(dockerState(false, false, false)), true, true},
        {"nothing read, no Helper", Rules::glance(dockerState(false, false, false)), false, false},
        {"engine known", Rules::glance(dockerState(true, false, false)), true, false},
        {"a refresh running", Rules::glance(dockerState(false, true, false)), true, false},
        // A first load that failed left nothing: showing it again tries again.
        {"failed before", Rules::glance(dockerState(false, false, true)), true, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Rules::needsFirstLoad(c.glance, c.helper), c.loads) << c.name;
}

TEST(ServicesSurfaceRulesTest, LinkedServicesReadServiceArrowNameOverScopeDotRegion)
{
    struct Case {
        QuelboCloudServiceLink::Service service;
        std::optional<QString> scope;
        std::optional<QString> region;
        QString title;
        QString subtitle;
    };
    using S = QuelboCloudServiceLink::Service;
    // With both parts present the subtitle joins them with a middle dot. The App Runner case has
    // no scope, so the region stands alone as "us-east-1", with no separator in front of it.
    const QList<Case> cases = {
        {S::cloudRun, QStringLiteral("shop-prod"), QStringLiteral("europe-west1"), QStringLiteral("Cloud Run \u2192 api"),
         QStringLiteral("shop-prod \u00B7 europe-west1")},
        {S::appRunner, std::nullopt, QStringLiteral("us-east-1"), QStringLiteral("App Runner \u2192 api"), QStringLiteral("us-east-1")},
        {S::containerApps, QStringLiteral(""), std::nullopt, QStringLiteral("Container Apps \u2192 api"), QString()},
    };
    for (const auto &c : cases) {
        QuelboCloudServiceLink link;
        link.service = c.service;
        link.displayName = QStringLiteral("api");
        link.scopeID = c.scope;
        link.region = c.region;
        EXPECT_EQ(Rules::linkTitle(link), c.title);
        EXPECT_EQ(Rules::linkSubtitle(link), c.subtitle);
    }
    // Links name providers with their own enum, and the surface selects by service kind. Each of
    // the three providers has to land on its matching kind, or a link would lead to another
    // provider's page.
    EXPECT_EQ(Rules::serviceFor(QuelboCloudServiceLink::Provider::googleCloud), QuelboServiceKind::gcp);
    EXPECT_EQ(Rules::serviceFor(QuelboCloudServiceLink::Provider::amazonWebServices), QuelboServiceKind::aws);
    EXPECT_EQ(Rules::serviceFor(QuelboCloudServiceLink::Provider::microsoftAzure), QuelboServiceKind::azure);
}

TEST(ServicesSurfaceStateTest, TheDockerTreeKeepsItsGroupsAcrossServicesAndTheLabelShowsTheOverview)
{
    // A fresh state starts on Docker with the root, containers and images open, networks and
    // volumes closed, and the overview selected. The toggles below are read against these
    // defaults.
    QuelboServicesSurfaceState state;
    EXPECT_EQ(state.selectedService(), QuelboServiceKind::docker);
    EXPECT_TRUE(state.dockerRootExpanded());
    EXPECT_TRUE(state.isGroupExpanded(QuelboDockerGroup::containers));
    EXPECT_TRUE(state.isGroupExpanded(QuelboDockerGroup::images));
    EXPECT_FALSE(state.isGroupExpanded(QuelboDockerGroup::networks));
    EXPECT_FALSE(state.isGroupExpanded(QuelboDockerGroup::volumes));
    EXPECT_EQ(state.dockerSelection(), QuelboDockerSelection::overview());

    const QuelboDockerSelection volume{QuelboDockerSelection::Kind::volume, QStringLiteral("pgdata")};
    // One group starts open and the other closed, so the two toggles cover both directions:
    // containers ends closed and volumes ends open.
    state.toggleGroup(QuelboDockerGroup::containers);
    state.toggleGroup(QuelboDockerGroup::volumes);
    state.selectDockerItem(volume);
    // Moving to another service must leave the Docker tree alone. The groups and the selected
    // volume are read while Azure is selected, so coming back finds them unchanged.
    state.selectService(QuelboServiceKind::azure);
    EXPECT_EQ(state.selectedService(), QuelboServiceKind::azure);
    EXPECT_FALSE(state.isGroupExpanded(QuelboDockerGroup::containers));
    EXPECT_TRUE(state.isGroupExpanded(QuelboDockerGroup::volumes));
    EXPECT_EQ(state.dockerSelection(), volume);

    // One call does two things: it brings Docker back as the selected service and replaces the
    // volume selection with the overview.
    state.selectDockerOverview();
    EXPECT_EQ(state.selectedService(), QuelboServiceKind::docker);
    EXPECT_EQ(state.dockerSelection(), QuelboDockerSelection::overview());
    // Same kind, other identifier: another selection.
    EXPECT_NE(volume, (QuelboDockerSelection{QuelboDockerSelection::Kind::volume, QStringLiteral("cache")}));
}
