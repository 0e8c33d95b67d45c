/*
 * Checks the functions that turn the state of Google Cloud, AWS and Azure into what the services
 * surface shows: which body, which words, which controls are on, which rows and links. No window
 * or command-line tool is started; the inputs are plain values built in memory. Small builders
 * make a provider's status, stateOf wraps it in a state with its refresh flag and error, and the
 * result of a content function is compared with a literal. The tests share only these builders and
 * can run in any order. Within a test, though, a state is often changed step by step, so later
 * expectations rest on earlier assignments.
 */
#include "apps/quelbo/environment/services/QuelboCloudSurfaceContent.h"

#include <gtest/gtest.h>

namespace content = QuelboCloudSurfaceContent;
using Body = content::Body;
using Link = QuelboCloudServiceLink;

namespace {

// An absent text, typed as an optional string so that it fits the account, error and reason
// columns of the tables. An absent status is written std::nullopt instead.
const std::optional<QString> none;
// Always yields a present value, even for an empty text. The bytes are read as UTF-8.
std::optional<QString> some(const char *text) { return QString::fromUtf8(text); }

// An absent account stands for being signed out, independently of whether the tool is installed,
// so contradictory combinations can be built to test which check comes first. Fields without a
// parameter, such as the version, keep their defaults and are set by the tests that need them.
content::GCloudStatus gcloud(bool installed, std::optional<QString> account, std::optional<QString> project = std::nullopt)
{
    content::GCloudStatus status;
    status.installed = installed;
    status.activeAccount = std::move(account);
    status.activeProject = std::move(project);
    return status;
}

// The optional parts are positional: profile, region, then message. A test that wants only a
// region has to pass none for the profile, and one that wants only a message has to fill both
// places before it.
content::AWSStatus aws(bool installed, std::optional<QString> account, std::optional<QString> profile = std::nullopt,
                       std::optional<QString> region = std::nullopt, std::optional<QString> message = std::nullopt)
{
    content::AWSStatus status;
    status.installed = installed;
    status.accountID = std::move(account);
    status.activeProfile = std::move(profile);
    status.region = std::move(region);
    status.message = std::move(message);
    return status;
}

// Sets the subscription's name but not its identifier; the test of links adds activeSubscriptionID
// itself, because the scope is taken from there.
content::AzureStatus azure(bool installed, std::optional<QString> user, std::optional<QString> subscriptionName = std::nullopt)
{
    content::AzureStatus status;
    status.installed = installed;
    status.signedInUser = std::move(user);
    status.activeSubscriptionName = std::move(subscriptionName);
    return status;
}

// State appears only in the return type, so callers must name it, while Status is deduced from the
// argument. Deduction needs a real std::optional: a bare status or std::nullopt would not compile
// here, which is why callers write std::optional(aws(...)) or an empty
// std::optional<content::AWSStatus>().
template <class State, class Status>
State stateOf(std::optional<Status> status, bool refreshing = false, std::optional<QString> error = std::nullopt)
{
    State state;
    state.status = std::move(status);
    state.refreshing = refreshing;
    state.error = std::move(error);
    return state;
}

// Fills the struct by position, so the order of the parameters has to follow its fields. The
// detail matters most to the tests: for deployed services it is where the link's address comes
// from, and it may be empty.
QuelboHelperWire::CloudResource resource(const char *id, const char *name, const char *detail, const char *state, bool healthy)
{
    return {QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(detail), QString::fromUtf8(state), healthy};
}

} // namespace

// The body follows the status first: a refresh shows "connecting" only
// while there is no status yet; a tool that is missing wins over an account.
TEST(CloudSurfaceContent, EachProviderChoosesItsBodyFromTheStatus)
{
    using GS = content::GoogleCloudState;
    struct GoogleCase {
        std::optional<content::GCloudStatus> status;
        bool refreshing;
        Body body;
    };
    // The rows follow the order of the checks. With no status, the refresh flag alone separates
    // connecting from failed, even without an error text. The third row has an account but no tool
    // and still gets cliRequired; the last is refreshing and stays connected, so a refresh does
    // not blank a body that already has data.
    const QList<GoogleCase> google{
        {std::nullopt, true, Body::connecting},
        {std::nullopt, false, Body::connectionFailed},
        {gcloud(false, some("dev@example.com")), false, Body::cliRequired},
        {gcloud(true, none), false, Body::signIn},
        {gcloud(true, some("dev@example.com")), true, Body::connected},
    };
    // The number streamed after the check is the expected body, which tells the rows apart when
    // one fails.
    for (const auto &c : google)
        EXPECT_EQ(content::googleCloudBody(stateOf<GS>(c.status, c.refreshing)), c.body) << int(c.body);

    using AS = content::AWSState;
    EXPECT_EQ(content::awsBody(stateOf<AS>(std::optional<content::AWSStatus>(), true)), Body::connecting);
    // An error text does not change the choice: with no status and no refresh the body is
    // connectionFailed, just as in the Google row that has no error.
    EXPECT_EQ(content::awsBody(stateOf<AS>(std::optional<content::AWSStatus>(), false, some("boom"))), Body::connectionFailed);
    EXPECT_EQ(content::awsBody(stateOf<AS>(std::optional(aws(false, some("123"))))), Body::cliRequired);
    EXPECT_EQ(content::awsBody(stateOf<AS>(std::optional(aws(true, none)))), Body::signIn);
    // `ok` is never read: an account is enough.
    auto notOk = aws(true, some("123"));
    // The account is present and the tool installed, so connected is expected although this flag
    // says otherwise.
    notOk.ok = false;
    EXPECT_EQ(content::awsBody(stateOf<AS>(std::optional(notOk))), Body::connected);

    using ZS = content::AzureState;
    EXPECT_EQ(content::azureBody(stateOf<ZS>(std::optional<content::AzureStatus>(), true)), Body::connecting);
    EXPECT_EQ(content::azureBody(stateOf<ZS>(std::optional(azure(false, some("dev@example.com"))))), Body::cliRequired);
    EXPECT_EQ(content::azureBody(stateOf<ZS>(std::optional(azure(true, none)))), Body::signIn);
    // The trailing true is the refresh flag: as with Google, a signed-in account keeps its body
    // while a refresh runs.
    EXPECT_EQ(content::azureBody(stateOf<ZS>(std::optional(azure(true, some("dev@example.com"))), true)), Body::connected);
}

TEST(CloudSurfaceContent, StatusLinesPutTheErrorFirstThenTheStatus)
{
    using GS = content::GoogleCloudState;
    struct GoogleCase {
        std::optional<content::GCloudStatus> status;
        std::optional<QString> error;
        QString line;
    };
    // Each row differs from the next at one decision: error, no status, no tool, no account, no
    // project. The first row is fully connected and still shows only its error, which proves that
    // the error is looked at before anything else.
    const QList<GoogleCase> google{
        {gcloud(true, some("dev@example.com"), some("demo")), some("quota exceeded"), QStringLiteral("quota exceeded")},
        {std::nullopt, none, QStringLiteral("Google Cloud has not been checked yet.")},
        {gcloud(false, some("dev@example.com")), none, QStringLiteral("Google Cloud CLI is not installed.")},
        {gcloud(true, none), none, QStringLiteral("Sign in to inspect GCP resources.")},
        {gcloud(true, some("dev@example.com")), none, QStringLiteral("Connected \u00B7 Select a project")},
        {gcloud(true, some("dev@example.com"), some("quelbo-demo")), none, QStringLiteral("Connected \u00B7 quelbo-demo")},
    };
    for (const auto &c : google)
        EXPECT_EQ(content::googleCloudStatusLine(stateOf<GS>(c.status, false, c.error)), c.line);

    using AS = content::AWSState;
    struct AWSCase {
        std::optional<content::AWSStatus> status;
        std::optional<QString> error;
        QString line;
    };
    // The AWS line has no "Connected" prefix; it joins profile and region with a middle dot. The
    // status message counts only when the account is absent, where it replaces the general advice
    // to configure credentials. The row with an account but neither part expects an empty line,
    // not a placeholder.
    const QList<AWSCase> awsCases{
        {aws(true, some("123"), some("default")), some("expired token"), QStringLiteral("expired token")},
        {std::nullopt, none, QStringLiteral("AWS has not been checked yet.")},
        {aws(false, some("123")), none, QStringLiteral("AWS CLI is not installed.")},
        {aws(true, some("123"), some("default"), some("eu-west-1")), none, QStringLiteral("default \u00B7 eu-west-1")},
        // Absent parts leave no separator behind; none at all leaves nothing.
        {aws(true, some("123"), some("default")), none, QStringLiteral("default")},
        {aws(true, some("123"), none, some("eu-west-1")), none, QStringLiteral("eu-west-1")},
        {aws(true, some("123")), none, QString()},
        {aws(true, none, some("default"), none, some("Unable to locate credentials.")), none, QStringLiteral("Unable to locate credentials.")},
        {aws(true, none), none, QStringLiteral("Configure AWS credentials.")},
    };
    for (const auto &c : awsCases)
        EXPECT_EQ(content::awsStatusLine(stateOf<AS>(c.status, false, c.error)), c.line);

    using ZS = content::AzureState;
    struct AzureCase {
        std::optional<content::AzureStatus> status;
        std::optional<QString> error;
        QString line;
    };
    // The last row has a subscription but no user and must ask for a sign-in, so the user is
    // tested before the subscription. With a user, the line is the subscription's name alone, or
    // the request to select one.
    const QList<AzureCase> azureCases{
        {azure(true, some("dev@example.com"), some("Production")), some("token expired"), QStringLiteral("token expired")},
        {std::nullopt, none, QStringLiteral("Azure has not been checked yet.")},
        {azure(false, some("dev@example.com")), none, QStringLiteral("Azure CLI is not installed.")},
        {azure(true, some("dev@example.com"), some("Production")), none, QStringLiteral("Production")},
        {azure(true, some("dev@example.com")), none, QStringLiteral("Select a subscription")},
        {azure(true, none, some("Production")), none, QStringLiteral("Sign in to inspect Azure resources.")},
    };
    for (const auto &c : azureCases)
        EXPECT_EQ(content::azureStatusLine(stateOf<ZS>(c.status, false, c.error)), c.line);
}

TEST(CloudSurfaceContent, FootersAndCardsFallBackToTheirOwnWords)
{
    // Built as not installed on purpose: the footer looks at the version alone, so "gcloud
    // 467.0.0" appears all the same. Without a version, a missing status and an installed tool
    // give the same fallback caption.
    auto withVersion = gcloud(false, none);
    withVersion.version = QStringLiteral("467.0.0");
    EXPECT_EQ(content::googleCloudFooterCaption(withVersion), QStringLiteral("gcloud 467.0.0"));
    EXPECT_EQ(content::googleCloudFooterCaption(gcloud(true, none)), QStringLiteral("Read-only GCP resources"));
    EXPECT_EQ(content::googleCloudFooterCaption(std::nullopt), QStringLiteral("Read-only GCP resources"));
    auto awsVersion = aws(true, none);
    awsVersion.version = QStringLiteral("2.15.30");
    EXPECT_EQ(content::awsFooterCaption(awsVersion), QStringLiteral("2.15.30")) << "the AWS caption has no prefix";
    EXPECT_EQ(content::awsFooterCaption(std::nullopt), QStringLiteral("Read-only AWS resources"));
    auto azureVersion = azure(false, none);
    azureVersion.version = QStringLiteral("2.58.0");
    EXPECT_EQ(content::azureFooterCaption(azureVersion), QStringLiteral("Azure CLI 2.58.0"));
    EXPECT_EQ(content::azureFooterCaption(azure(true, none)), QStringLiteral("Read-only Azure resources"));

    // Signing out is offered only when an account is known; an installed tool without one is not
    // enough, and neither is an absent status.
    EXPECT_FALSE(content::googleCloudSignOutShown(std::nullopt));
    EXPECT_FALSE(content::googleCloudSignOutShown(gcloud(true, none)));
    EXPECT_TRUE(content::googleCloudSignOutShown(gcloud(true, some("dev@example.com"))));
    EXPECT_FALSE(content::azureSignOutShown(azure(true, none)));
    EXPECT_TRUE(content::azureSignOutShown(azure(true, some("dev@example.com"))));

    // The fallbacks differ by provider: Google says "Not signed in" where AWS and Azure show a
    // dash. The accounts "a", "1" and "u" are mere fillers, there to show that a known account
    // does not supply the project, profile or subscription.
    EXPECT_EQ(content::googleCloudAccountValue(gcloud(true, none)), QStringLiteral("Not signed in"));
    EXPECT_EQ(content::googleCloudConfigurationValue(gcloud(true, none)), QStringLiteral("default"));
    EXPECT_EQ(content::googleCloudProjectValue(gcloud(true, some("a"))), QStringLiteral("Select a project"));
    EXPECT_EQ(content::awsAccountValue(aws(true, none)), QStringLiteral("\u2014"));
    EXPECT_EQ(content::awsProfileValue(aws(true, some("1"))), QStringLiteral("Select profile"));
    EXPECT_EQ(content::awsRegionValue(aws(true, some("1"))), QStringLiteral("Not configured"));
    // The card's advice is longer than the status line's "Configure AWS credentials." for the same
    // state, so the two texts have to be kept separately.
    EXPECT_EQ(content::awsCredentialsMessage(aws(true, none)),
              QStringLiteral("Use AWS CLI credentials or IAM Identity Center, then refresh."));
    EXPECT_EQ(content::azureAccountValue(azure(true, none)), QStringLiteral("\u2014"));
    EXPECT_EQ(content::azureSubscriptionValue(azure(true, some("u"))), QStringLiteral("Select subscription"));
}

// The pickers and the refresh button mirror what the controller would refuse.
TEST(CloudSurfaceContent, ControlsAreEnabledOnlyWhenTheControllerWouldAct)
{
    // One state per provider is changed in place, and each check depends on the assignments before
    // it. Moving a line changes what the following expectations test.
    content::GoogleCloudState google;
    google.status = gcloud(true, some("dev@example.com"));
    EXPECT_FALSE(content::googleCloudProjectButtonEnabled(google)) << "no projects to pick";
    // One listed project is enough to turn the button on; no active project is needed, since
    // choosing one is what the button is for.
    google.lists.projects = {{QStringLiteral("demo"), QStringLiteral("Demo"), QStringLiteral("ACTIVE")}};
    EXPECT_TRUE(content::googleCloudProjectButtonEnabled(google));
    // The project is still listed, so it is the selection under way that turns the button off. The
    // same flag makes the provider busy.
    google.selectionInProgress = true;
    EXPECT_FALSE(content::googleCloudProjectButtonEnabled(google));
    EXPECT_TRUE(content::googleCloudBusy(google));

    content::AWSState awsState;
    awsState.status = aws(true, some("1"));
    EXPECT_FALSE(content::awsProfileMenuEnabled(awsState)) << "no profiles";
    // The profiles live inside the optional status, not in the resource lists, so a status has to
    // be assigned before this line may reach into it.
    awsState.status->profiles = {QStringLiteral("default"), QStringLiteral("staging")};
    EXPECT_TRUE(content::awsProfileMenuEnabled(awsState));
    // For AWS a plain refresh already turns the profile menu off, even though the profiles are
    // still there.
    awsState.refreshing = true;
    EXPECT_FALSE(content::awsProfileMenuEnabled(awsState));
    EXPECT_TRUE(content::awsBusy(awsState));

    content::AzureState azureState;
    azureState.status = azure(true, some("u"));
    EXPECT_FALSE(content::azureSubscriptionMenuEnabled(azureState));
    azureState.status->subscriptions = {{QStringLiteral("s1"), QStringLiteral("Production"), QStringLiteral("Enabled"), true}};
    EXPECT_TRUE(content::azureSubscriptionMenuEnabled(azureState));
    // Being busy and having the menu off are separate answers for Azure: during a sign-in the
    // provider is busy, yet the subscription menu stays usable until a selection starts.
    azureState.authInProgress = true;
    EXPECT_TRUE(content::azureSubscriptionMenuEnabled(azureState)) << "only a selection under way turns the menu off";
    EXPECT_TRUE(content::azureBusy(azureState));
    azureState.selectionInProgress = true;
    EXPECT_FALSE(content::azureSubscriptionMenuEnabled(azureState));
}

TEST(CloudSurfaceContent, CapitalisedTakesWordsAtWhiteSpaceOnly)
{
    // The first letter after white space is raised and the rest lowered, so "not ready  YET"
    // becomes "Not Ready  Yet" with both spaces kept. Underscores and hyphens do not begin a word:
    // PENDING_CREATE gives "Pending_create", not "Pending_Create". Empty input stays empty.
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("RUNNING"), QStringLiteral("Running")},
        {QStringLiteral("PENDING_CREATE"), QStringLiteral("Pending_create")},
        {QStringLiteral("not ready  YET"), QStringLiteral("Not Ready  Yet")},
        {QStringLiteral("in-progress"), QStringLiteral("In-progress")},
        {QString(), QString()},
    };
    for (const auto &[raw, shown] : cases)
        EXPECT_EQ(content::capitalised(raw), shown) << raw.toStdString();
}

// Good states test the raw word in any letter case; an error replaces the
// rows of its own list only; only Cloud Run rows offer a link.
TEST(CloudSurfaceContent, GoogleCloudListsShowStatesAndErrorsPerList)
{
    content::GoogleCloudState state;
    state.status = gcloud(true, some("dev@example.com"), some("quelbo-demo"));
    // The second service has no address and is not ready, which shows below that neither condition
    // withholds the link itself.
    state.lists.runServices = {{QStringLiteral("api"), QStringLiteral("us-central1"), QStringLiteral("https://api.run.app"), true},
                               {QStringLiteral("worker"), QStringLiteral("europe-west1"), std::nullopt, false}};
    // The state words are deliberately in different letter cases: "running" must count as good and
    // be shown as "Running", while TERMINATED must not count as good.
    state.lists.computeInstances = {{QStringLiteral("vm-1"), QStringLiteral("us-central1-a"), QStringLiteral("e2-micro"),
                                     QStringLiteral("running"), {}, {}},
                                    {QStringLiteral("vm-2"), QStringLiteral("us-central1-b"), QStringLiteral("e2-small"),
                                     QStringLiteral("TERMINATED"), {}, {}}};
    state.lists.sqlInstances = {{QStringLiteral("db"), QStringLiteral("POSTGRES_15"), QStringLiteral("us-central1"),
                                 QStringLiteral("RUNNABLE"), {}, {}}};
    // Errors are keyed by the short name of a list. This one belongs to the second list, and the
    // first must stay without an error.
    state.resourceErrors.insert(QStringLiteral("compute"), QStringLiteral("Compute Engine API has not been used"));

    const auto lists = content::googleCloudLists(state);
    // A fatal check, because the indexing below would run past the end if a list were missing.
    ASSERT_EQ(lists.size(), 3);
    EXPECT_EQ(lists[0].title, QStringLiteral("CLOUD RUN"));
    EXPECT_FALSE(lists[0].error);
    ASSERT_EQ(lists[0].rows.size(), 2);
    const auto &api = lists[0].rows[0];
    // Region and name together identify the row, so services of the same name in two regions stay
    // distinct. The link's id puts provider and service in front: googleCloud:cloudRun: followed
    // by us-central1:api.
    EXPECT_EQ(api.id, QStringLiteral("us-central1:api"));
    EXPECT_EQ(api.detail, QStringLiteral("us-central1"));
    EXPECT_EQ(api.stateWord, QStringLiteral("Ready"));
    EXPECT_TRUE(api.good);
    ASSERT_TRUE(api.link);
    EXPECT_EQ(api.link->id(), QStringLiteral("googleCloud:cloudRun:us-central1:api"));
    EXPECT_EQ(api.link->scopeID, QStringLiteral("quelbo-demo"));
    EXPECT_EQ(api.link->region, QStringLiteral("us-central1"));
    EXPECT_EQ(api.link->url, QStringLiteral("https://api.run.app"));
    EXPECT_EQ(lists[0].rows[1].stateWord, QStringLiteral("Not ready"));
    EXPECT_FALSE(lists[0].rows[1].good);
    // The worker's link is dereferenced here, so it has to exist; only its address is absent.
    EXPECT_FALSE(lists[0].rows[1].link->url);

    EXPECT_EQ(lists[1].error, QStringLiteral("Compute Engine API has not been used"));
    ASSERT_EQ(lists[1].rows.size(), 2) << "the list keeps what it was given; the view shows the error instead";
    EXPECT_EQ(lists[1].rows[0].detail, QStringLiteral("us-central1-a \u00B7 e2-micro"));
    EXPECT_EQ(lists[1].rows[0].stateWord, QStringLiteral("Running"));
    EXPECT_TRUE(lists[1].rows[0].good) << "RUNNING in any letter case";
    EXPECT_FALSE(lists[1].rows[1].good);
    EXPECT_FALSE(lists[1].rows[0].link);

    // The order within the detail is place first, then kind: the region before the database
    // version here, the zone before the machine type for the virtual machines.
    EXPECT_EQ(lists[2].rows[0].detail, QStringLiteral("us-central1 \u00B7 POSTGRES_15"));
    EXPECT_EQ(lists[2].rows[0].stateWord, QStringLiteral("Runnable"));
    // A database is good when RUNNABLE, whereas the virtual machine above is good when RUNNING;
    // each list judges its own words.
    EXPECT_TRUE(lists[2].rows[0].good);
    EXPECT_FALSE(lists[2].rows[0].link);

    // Without an active project the link records no scope.
    state.status->activeProject.reset();
    // The lists are computed afresh from the changed state, since the result held above was made
    // while a project was still active.
    EXPECT_FALSE(content::googleCloudLists(state)[0].rows[0].link->scopeID);
}

TEST(CloudSurfaceContent, AwsAndAzureLinkOnlyTheirDeployedServices)
{
    content::AWSState awsState;
    awsState.status = aws(true, some("123456789012"), some("default"), some("eu-west-1"));
    // The lists are named only by position: first holds the instances, second the deployed
    // services. The third is left unfilled, so its error must come with no rows.
    awsState.lists.first = {resource("i-0abc", "web", "", "RUNNING", true)};
    // The two details differ by their scheme. The full address passes into the link unchanged,
    // while the bare host name in the next row yields no address at all.
    awsState.lists.second = {resource("arn:aws:apprunner:svc/api", "api", "https://abc.awsapprunner.com", "RUNNING", true),
                             resource("arn:aws:apprunner:svc/jobs", "jobs", "abc.awsapprunner.com", "PAUSED", false)};
    awsState.resourceErrors.insert(QStringLiteral("rds"), QStringLiteral("AccessDenied"));
    const auto awsResult = content::awsLists(awsState);
    ASSERT_EQ(awsResult.size(), 3);
    EXPECT_EQ(awsResult[0].title, QStringLiteral("EC2 INSTANCES"));
    EXPECT_EQ(awsResult[0].rows[0].detail, QStringLiteral("i-0abc")) << "an empty detail shows the identifier";
    EXPECT_EQ(awsResult[0].rows[0].stateWord, QStringLiteral("Running"));
    EXPECT_FALSE(awsResult[0].rows[0].link);
    const auto api = *awsResult[1].rows[0].link;
    // The identifier contains colons itself and is appended whole after provider and service, so
    // the combined id cannot simply be split at every colon.
    EXPECT_EQ(api.id(), QStringLiteral("amazonWebServices:appRunner:arn:aws:apprunner:svc/api"));
    EXPECT_EQ(api.displayName, QStringLiteral("api"));
    // The scope is the account number and the region comes from the status, because an AWS row
    // carries neither as a field of its own.
    EXPECT_EQ(api.scopeID, QStringLiteral("123456789012"));
    EXPECT_EQ(api.region, QStringLiteral("eu-west-1"));
    EXPECT_EQ(api.url, QStringLiteral("https://abc.awsapprunner.com"));
    EXPECT_FALSE(awsResult[1].rows[1].link->url) << "a detail not starting with http is no address";
    EXPECT_EQ(awsResult[2].error, QStringLiteral("AccessDenied"));
    EXPECT_TRUE(awsResult[2].rows.isEmpty());

    content::AzureState azureState;
    azureState.status = azure(true, some("dev@example.com"), some("Production"));
    // Set by hand because the link's scope is the subscription's identifier, sub-1, and not its
    // display name, Production.
    azureState.status->activeSubscriptionID = QStringLiteral("sub-1");
    azureState.lists.second = {resource("/subscriptions/sub-1/app/web", "web", "web.azurecontainerapps.io", "Running", true),
                               resource("/subscriptions/sub-1/app/jobs", "jobs", "", "Stopped", false)};
    azureState.lists.third = {resource("/sql/main", "main", "main.database.windows.net", "Ready", true)};
    const auto azureResult = content::azureLists(azureState);
    EXPECT_EQ(azureResult[1].title, QStringLiteral("CONTAINER APPS"));
    const auto web = *azureResult[1].rows[0].link;
    EXPECT_EQ(web.id(), QStringLiteral("microsoftAzure:containerApps:/subscriptions/sub-1/app/web"));
    EXPECT_EQ(web.scopeID, QStringLiteral("sub-1"));
    // Azure links leave the region unset, whereas the AWS link took its region from the status.
    EXPECT_FALSE(web.region);
    EXPECT_EQ(web.url, QStringLiteral("https://web.azurecontainerapps.io"));
    EXPECT_FALSE(azureResult[1].rows[1].link->url) << "an empty detail links without an address";
    EXPECT_FALSE(azureResult[2].rows[0].link) << "SQL servers offer no link";
}

TEST(CloudSurfaceContent, ThePickerFindsNameOrIdInAnyCaseAndNothingElse)
{
    const QList<content::GCloudProject> projects{
        {QStringLiteral("quelbo-demo"), QStringLiteral("Quelbo Demo"), QStringLiteral("ACTIVE")},
        {QStringLiteral("billing-prod-42"), QStringLiteral("Billing"), QStringLiteral("ACTIVE")},
        {QStringLiteral("old-thing"), QStringLiteral("Archive"), QStringLiteral("DELETE_REQUESTED")},
    };
    // Reduces the found projects to their identifiers in the order returned, so the comparison
    // below covers the order as well as the choice.
    const auto ids = [](const QList<content::GCloudProject> &found) {
        QStringList result;
        for (const auto &project : found)
            result.append(project.projectID);
        return result;
    };
    // The search is trimmed first, so three spaces count as no search and return everything in its
    // given order, and " demo" with a line break still matches. A match may lie anywhere inside:
    // PROD-4 is found within billing-prod-42. "archive" matches a name whose identifier is
    // old-thing, so both fields are searched.
    const QList<std::pair<QString, QStringList>> cases{
        {QStringLiteral("   "), {QStringLiteral("quelbo-demo"), QStringLiteral("billing-prod-42"), QStringLiteral("old-thing")}},
        {QStringLiteral("PROD-4"), {QStringLiteral("billing-prod-42")}},
        {QStringLiteral(" demo\n"), {QStringLiteral("quelbo-demo")}},
        {QStringLiteral("archive"), {QStringLiteral("old-thing")}},
        {QStringLiteral("delete"), {}}, // the lifecycle state is not searched
    };
    for (const auto &[search, expected] : cases)
        EXPECT_EQ(ids(content::filteredProjects(projects, search)), expected) << search.toStdString();
    EXPECT_TRUE(content::filteredProjects({}, QString()).isEmpty());

    // The comparison is by project identifier. With no status, or a status without an active
    // project, no project is the active one.
    EXPECT_FALSE(content::isActiveProject(projects[0], std::nullopt));
    EXPECT_FALSE(content::isActiveProject(projects[0], gcloud(true, some("a"))));
    EXPECT_TRUE(content::isActiveProject(projects[0], gcloud(true, some("a"), some("quelbo-demo"))));
    EXPECT_FALSE(content::isActiveProject(projects[1], gcloud(true, some("a"), some("quelbo-demo"))));
}

// Three lists need 24 + 3 * 180 + 20 points; two cards 24 + 2 * 180 + 10.
TEST(CloudSurfaceContent, ItemsStackOnceTheyWouldBeNarrowerThanUseful)
{
    // The widths sit on both sides of each limit: three items need 24 + 540 + 20 = 584, so 584
    // fits and 583 stacks; two need 24 + 360 + 10 = 394. The last number is 10 for each gap
    // between items. A single item at width 0 is not side by side either, so a view not yet laid
    // out starts stacked.
    const QList<std::tuple<int, int, bool>> cases{
        {900, 3, true}, {584, 3, true}, {583, 3, false}, {300, 3, false}, {394, 2, true}, {393, 2, false}, {0, 1, false},
    };
    for (const auto &[width, count, sideBySide] : cases)
        EXPECT_EQ(content::itemsSideBySide(width, count), sideBySide) << width << " " << count;
}

// An Active Project button that is off says why beside it; one that is on,
// or off only while a choice is made, says nothing.
TEST(CloudSurfaceContent, TheProjectButtonSaysWhyItIsOff)
{
    struct Case {
        const char *name;
        bool projects;
        std::optional<QString> listError;
        bool choosing;
        std::optional<QString> reason;
    };
    // The second row has the button off but expects no reason, as the choice will end by itself.
    // The last two both lack projects: a recorded error is quoted after a fixed introduction, and
    // only without one is the account said to have none.
    const Case cases[] = {
        {"projects listed", true, none, false, none},
        {"a choice is being made", true, none, true, none},
        {"the list failed", false, some("ERROR: (gcloud.projects.list) There was a problem refreshing your current auth tokens"), false,
         some("The projects could not be listed: ERROR: (gcloud.projects.list) There was a problem refreshing your current auth tokens")},
        {"no projects", false, none, false, some("This account has no projects to choose from.")},
    };
    for (const Case &c : cases) {
        content::GoogleCloudState state;
        state.status = gcloud(true, some("dev@example.com"), some("quelbo-demo"));
        // An entry with default fields is enough, since these cases turn on whether the list is
        // empty and not on what it holds.
        if (c.projects)
            state.lists.projects.append(QuelboHelperWire::GCloudProject{});
        // The key has to be "projects", the name under which the failed listing is looked up; the
        // state's general error is left unset.
        if (c.listError)
            state.resourceErrors.insert(QStringLiteral("projects"), *c.listError);
        state.selectionInProgress = c.choosing;
        EXPECT_EQ(content::googleCloudProjectButtonReason(state), c.reason) << c.name;
    }
}

// The sign-in page is taken out of the words it came in, without the
// punctuation that closes the sentence.
TEST(CloudSurfaceContent, ASignInFailureKeepsItsWordsAndTakesOutTheLink)
{
    // The address is followed by a full stop. The link must end at state=x, while the full stop
    // stays in the text behind the words that replace the address, giving "(the link below)." with
    // the line breaks and the later error untouched.
    const auto failure = content::signInFailure(QStringLiteral(
        "Your browser has been opened to visit:\n\n    https://accounts.google.com/o/oauth2/auth?state=x.\n\nERROR: Operation not supported"));
    EXPECT_EQ(failure.link, some("https://accounts.google.com/o/oauth2/auth?state=x"));
    EXPECT_EQ(failure.text, QStringLiteral("Your browser has been opened to visit:\n\n    (the link below).\n\nERROR: Operation not supported"));
    // With no address in it, the message comes back unchanged, its own final full stop included,
    // and the link stays absent.
    const auto plain = content::signInFailure(QStringLiteral("ERROR: (gcloud) Invalid choice: 'auth'."));
    EXPECT_EQ(plain.link, none);
    EXPECT_EQ(plain.text, QStringLiteral("ERROR: (gcloud) Invalid choice: 'auth'."));
}
