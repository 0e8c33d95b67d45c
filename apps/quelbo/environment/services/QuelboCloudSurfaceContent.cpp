/*
 * Turns the state of Google Cloud, AWS and Azure into what a pane shows: the kind of body, the
 * texts, whether a control is enabled, and the resource rows. The functions work from their
 * arguments and keep nothing between calls, so the same state gives the same answer. Missing
 * values arrive as empty optionals and are replaced here by a fallback text or left out. AWS and
 * Azure share cloudLists for their resources, while Google Cloud fills its lists from three types
 * of its own; both ways look up errors with errorOf and tidy state names with capitalised.
 */
#include "QuelboCloudSurfaceContent.h"

#include "apps/quelbo/environment/services/model/QuelboServicesSurfaceRules.h"

#include "apps/quelbo/foundation/QuelboIconName.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

namespace QuelboCloudSurfaceContent {

namespace {
const QString middleDot = QStringLiteral(" \u00B7 ");

// The present, non-empty parts joined with a middle dot.
QString joined(std::initializer_list<std::optional<QString>> parts)
{
    QStringList present;
    for (const auto &part : parts)
        if (part && !part->isEmpty())
            present.append(*part);
    return present.join(middleDot);
}

// The order of the tests matters. Without a status there is nothing to read, and only `refreshing`
// tells a first load from a failed one. Once a status exists, `refreshing` no longer counts, so a
// reload keeps the current body instead of falling back to `connecting`. A missing tool wins over
// `signedIn`.
template <class Status>
Body bodyOf(const std::optional<Status> &status, bool refreshing, bool signedIn)
{
    if (!status)
        return refreshing ? Body::connecting : Body::connectionFailed;
    if (!status->installed)
        return Body::cliRequired;
    return signedIn ? Body::connected : Body::signIn;
}

std::optional<QString> errorOf(const QMap<QString, QString> &errors, const QString &key)
{
    // A key that is present counts as an error even if its text is empty; only a missing key gives
    // nullopt.
    const auto it = errors.constFind(key);
    return it == errors.cend() ? std::nullopt : std::optional<QString>(*it);
}
} // namespace

QColor errorRed(const QuelboChromeColors &ink) { return ink.colour(QuelboColourRole::error); }
QColor healthyGreen(const QuelboChromeColors &ink) { return ink.colour(QuelboColourRole::success); }

// Three items need 24 + 3 * minimumItemWidth + 2 * 10, which is 44 points besides the items
// themselves. The std::max keeps the gap term at 0 when there are no items, and a pane of exactly
// the needed width still fits.
bool itemsSideBySide(int paneWidth, int itemCount)
{
    // The pane's 12-point insets and the 10 points between items.
    const int needed = 24 + itemCount * minimumItemWidth + std::max(0, itemCount - 1) * 10;
    return paneWidth >= needed;
}

// ---- Body -------------------------------------------------------------------------------------

Body googleCloudBody(const GoogleCloudState &state)
{
    // The argument is worked out before bodyOf tests the status, so it needs its own check for
    // null. An account is enough to be connected; a missing project only changes the status line.
    return bodyOf(state.status, state.refreshing, state.status && state.status->activeAccount.has_value());
}

Body awsBody(const AWSState &state)
{
    return bodyOf(state.status, state.refreshing, state.status && state.status->accountID.has_value());
}

Body azureBody(const AzureState &state)
{
    // As with Google Cloud, the signed-in user decides; a subscription may still be missing.
    return bodyOf(state.status, state.refreshing, state.status && state.status->signedInUser.has_value());
}

// ---- Header -----------------------------------------------------------------------------------

QString googleCloudStatusLine(const GoogleCloudState &state)
{
    // An error goes first even when an older status is still there. The body ignores this error,
    // so a pane can keep its connected body while the header reports the failure. The other two
    // status lines follow the same order.
    if (state.error)
        return *state.error;
    if (!state.status)
        return QStringLiteral("Google Cloud has not been checked yet.");
    if (!state.status->installed)
        return QStringLiteral("Google Cloud CLI is not installed.");
    if (!state.status->activeAccount)
        return QStringLiteral("Sign in to inspect GCP resources.");
    if (!state.status->activeProject)
        return QStringLiteral("Connected \u00B7 Select a project");
    return QStringLiteral("Connected \u00B7 ") + *state.status->activeProject;
}

QString awsStatusLine(const AWSState &state)
{
    if (state.error)
        return *state.error;
    if (!state.status)
        return QStringLiteral("AWS has not been checked yet.");
    if (!state.status->installed)
        return QStringLiteral("AWS CLI is not installed.");
    if (state.status->accountID)
        return joined({state.status->activeProfile, state.status->region});
    return state.status->message.value_or(QStringLiteral("Configure AWS credentials."));
}

QString azureStatusLine(const AzureState &state)
{
    if (state.error)
        return *state.error;
    if (!state.status)
        return QStringLiteral("Azure has not been checked yet.");
    if (!state.status->installed)
        return QStringLiteral("Azure CLI is not installed.");
    if (state.status->signedInUser)
        return state.status->activeSubscriptionName.value_or(QStringLiteral("Select a subscription"));
    return QStringLiteral("Sign in to inspect Azure resources.");
}

bool googleCloudBusy(const GoogleCloudState &state) { return state.busy(); }
// The same flag disables the menu in awsProfileMenuEnabled, so the profile cannot be changed while
// this is true.
bool awsBusy(const AWSState &state) { return state.refreshing; }
bool azureBusy(const AzureState &state) { return state.busy(); }

// ---- Footer -----------------------------------------------------------------------------------

QString googleCloudFooterCaption(const std::optional<GCloudStatus> &status)
{
    if (status && status->version)
        return QStringLiteral("gcloud ") + *status->version;
    return QStringLiteral("Read-only GCP resources");
}

QString awsFooterCaption(const std::optional<AWSStatus> &status)
{
    // Shown as it stands, while the gcloud and Azure captions put the tool's name in front of the
    // version.
    if (status && status->version)
        return *status->version;
    return QStringLiteral("Read-only AWS resources");
}

QString azureFooterCaption(const std::optional<AzureStatus> &status)
{
    if (status && status->version)
        return QStringLiteral("Azure CLI ") + *status->version;
    return QStringLiteral("Read-only Azure resources");
}

// Uses the field that googleCloudBody takes as signed in, as the Azure function does with
// azureBody; a project or subscription need not be chosen.
bool googleCloudSignOutShown(const std::optional<GCloudStatus> &status) { return status && status->activeAccount; }
bool azureSignOutShown(const std::optional<AzureStatus> &status) { return status && status->signedInUser; }

// ---- Summary cards ----------------------------------------------------------------------------

QString googleCloudAccountValue(const std::optional<GCloudStatus> &status)
{
    // `&&` binds tighter than `?:`, so both optionals are tested before either is dereferenced.
    // The other card values below are built the same way.
    return status && status->activeAccount ? *status->activeAccount : QStringLiteral("Not signed in");
}

QString googleCloudConfigurationValue(const std::optional<GCloudStatus> &status)
{
    return status && status->activeConfiguration ? *status->activeConfiguration : QStringLiteral("default");
}

QString googleCloudProjectValue(const std::optional<GCloudStatus> &status)
{
    return status && status->activeProject ? *status->activeProject : QStringLiteral("Select a project");
}

bool googleCloudProjectButtonEnabled(const GoogleCloudState &state)
{
    return !state.lists.projects.isEmpty() && !state.selectionInProgress;
}

std::optional<QString> googleCloudProjectButtonReason(const GoogleCloudState &state)
{
    // No reason is given while a selection is running, since that lock ends by itself. Past this
    // point the button is disabled and no selection is running, so the project list must be empty.
    if (googleCloudProjectButtonEnabled(state) || state.selectionInProgress)
        return std::nullopt;
    // An empty list has two explanations; a recorded error under "projects" means that the listing
    // failed, not that the account has none.
    if (const auto error = errorOf(state.resourceErrors, QStringLiteral("projects")))
        return QStringLiteral("The projects could not be listed: ") + *error;
    return QStringLiteral("This account has no projects to choose from.");
}

SignInFailure signInFailure(const QString &message)
{
    // A message without an address is passed on unchanged, not even trimmed.
    const auto link = QuelboServicesSurfaceRules::webAddressIn(message);
    if (!link)
        return {message, std::nullopt};
    // The link goes under the text, where it can be opened or copied; a
    // line-long address would only make the words hard to read.
    QString text = message;
    // Replaces every occurrence of the address. "Open ADDRESS to continue" becomes "Open (the link
    // below) to continue", and the address is returned beside the text.
    text.replace(*link, QStringLiteral("(the link below)"));
    return {text.trimmed(), link};
}

QString awsAccountValue(const std::optional<AWSStatus> &status)
{
    return status && status->accountID ? *status->accountID : QStringLiteral("\u2014");
}

QString awsProfileValue(const std::optional<AWSStatus> &status)
{
    return status && status->activeProfile ? *status->activeProfile : QStringLiteral("Select profile");
}

QString awsRegionValue(const std::optional<AWSStatus> &status)
{
    return status && status->region ? *status->region : QStringLiteral("Not configured");
}

bool awsProfileMenuEnabled(const AWSState &state)
{
    // Locked during any refresh, unlike the Azure subscription menu, which is locked only while a
    // selection is in progress.
    return state.status && !state.status->profiles.isEmpty() && !state.refreshing;
}

QString awsCredentialsMessage(const std::optional<AWSStatus> &status)
{
    // The same message that awsStatusLine shows for a status without an account; only the fallback
    // texts differ.
    if (status && status->message)
        return *status->message;
    return QStringLiteral("Use AWS CLI credentials or IAM Identity Center, then refresh.");
}

QString azureAccountValue(const std::optional<AzureStatus> &status)
{
    return status && status->signedInUser ? *status->signedInUser : QStringLiteral("\u2014");
}

QString azureSubscriptionValue(const std::optional<AzureStatus> &status)
{
    return status && status->activeSubscriptionName ? *status->activeSubscriptionName : QStringLiteral("Select subscription");
}

bool azureSubscriptionMenuEnabled(const AzureState &state)
{
    return state.status && !state.status->subscriptions.isEmpty() && !state.selectionInProgress;
}

// ---- Resource lists ---------------------------------------------------------------------------

QString capitalised(const QString &text)
{
    // Lowering everything first lets "RUNNING" become "Running". Only white space starts a new
    // word, so "PENDING_CREATE" becomes "Pending_create" while "not ready" becomes "Not Ready".
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar &c : result) {
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            // The first character of a word uses up the capital even if it has no upper case:
            // "2nd" stays "2nd".
            c = c.toUpper();
            wordStart = false;
        }
    }
    return result;
}

QuelboCloudServiceLink cloudRunLink(const QuelboHelperWire::GCloudRunService &service, const std::optional<GCloudStatus> &status)
{
    QuelboCloudServiceLink link;
    link.provider = QuelboCloudServiceLink::Provider::googleCloud;
    link.service = QuelboCloudServiceLink::Service::cloudRun;
    link.resourceID = service.identity();
    link.displayName = service.name;
    // The scope comes from the status, not from the service, so it is empty when there is no
    // status or no active project.
    link.scopeID = status ? status->activeProject : std::nullopt;
    link.region = service.region;
    link.url = service.url;
    return link;
}

QList<ResourceList> googleCloudLists(const GoogleCloudState &state)
{
    const auto &lists = state.lists;
    // Each list carries its own error, so one service that fails does not hide the others. The key
    // has to match the one under which the error was stored in resourceErrors.
    ResourceList run{QuelboIcon("cloud"), QStringLiteral("CLOUD RUN"), {}, errorOf(state.resourceErrors, QStringLiteral("cloudRun"))};
    // Cloud Run gives a flag instead of a state name, so the text is chosen here. These are the
    // only Google Cloud rows with a link, and row and link share the same identity.
    for (const auto &service : lists.runServices)
        run.rows.append({service.identity(), service.name, service.region,
                         service.ready ? QStringLiteral("Ready") : QStringLiteral("Not ready"), service.ready,
                         cloudRunLink(service, state.status)});
    ResourceList compute{QuelboIcon("desktopcomputer"), QStringLiteral("COMPUTE ENGINE"), {},
                         errorOf(state.resourceErrors, QStringLiteral("compute"))};
    // Zone "us-east1-b" and type "e2-small" share the detail line, joined by the dot. Health is
    // judged on the raw status in any case: "TERMINATED" is shown as "Terminated" and counts as
    // not healthy.
    for (const auto &instance : lists.computeInstances)
        compute.rows.append({instance.identity(), instance.name, instance.zone + middleDot + instance.machineType,
                             capitalised(instance.status),
                             instance.status.compare(QLatin1String("RUNNING"), Qt::CaseInsensitive) == 0, std::nullopt});
    ResourceList sql{QuelboIcon("cylinder"), QStringLiteral("CLOUD SQL"), {}, errorOf(state.resourceErrors, QStringLiteral("sql"))};
    // Cloud SQL reports a working instance as RUNNABLE, where Compute Engine says RUNNING, so the
    // two loops cannot share one health test.
    for (const auto &instance : lists.sqlInstances)
        sql.rows.append({instance.identity(), instance.name, instance.region + middleDot + instance.databaseVersion,
                         capitalised(instance.state),
                         instance.state.compare(QLatin1String("RUNNABLE"), Qt::CaseInsensitive) == 0, std::nullopt});
    return {run, compute, sql};
}

ResourceRow resourceRow(const CloudResource &resource, const std::optional<QuelboCloudServiceLink> &link)
{
    // The second line falls back to the id, so it is not blank just because the detail is. Health
    // is taken over from the resource, not worked out from the state text as for Google Cloud.
    return {resource.id,
            resource.name,
            resource.detail.isEmpty() ? resource.id : resource.detail,
            capitalised(resource.state),
            resource.healthy,
            link};
}

QuelboCloudServiceLink appRunnerLink(const CloudResource &resource, const std::optional<AWSStatus> &status)
{
    QuelboCloudServiceLink link;
    link.provider = QuelboCloudServiceLink::Provider::amazonWebServices;
    link.service = QuelboCloudServiceLink::Service::appRunner;
    link.resourceID = resource.id;
    link.displayName = resource.name;
    link.scopeID = status ? status->accountID : std::nullopt;
    link.region = status ? status->region : std::nullopt;
    // The detail is used as the address only when it starts with lower-case "http", which covers
    // "https" too; any other text leaves `url` as constructed.
    if (resource.detail.startsWith(QLatin1String("http"), Qt::CaseSensitive))
        link.url = resource.detail;
    return link;
}

QuelboCloudServiceLink containerAppLink(const CloudResource &resource, const std::optional<AzureStatus> &status)
{
    QuelboCloudServiceLink link;
    link.provider = QuelboCloudServiceLink::Provider::microsoftAzure;
    link.service = QuelboCloudServiceLink::Service::containerApps;
    link.resourceID = resource.id;
    link.displayName = resource.name;
    // The scope is the subscription's ID, not the name that the card and the status line show.
    link.scopeID = status ? status->activeSubscriptionID : std::nullopt;
    // Here the detail is taken as a host name without a scheme, so one is put in front, whereas
    // appRunnerLink expects the scheme to be there. An empty detail must not become a bare scheme.
    if (!resource.detail.isEmpty())
        link.url = QStringLiteral("https://") + resource.detail;
    return link;
}

namespace {
// A provider's three lists; only the middle one (the deployable services) links.
template <class State, class MakeLink>
QList<ResourceList> cloudLists(const State &state, const QList<std::pair<QString, QString>> &heads, const QStringList &keys,
                               MakeLink makeLink)
{
    // Pointers avoid copying the lists and are used only during this call, while `state` is alive.
    // The index ties this list to `heads` and `keys`, so both need three entries in the same
    // order.
    const QList<const QList<CloudResource> *> resources{&state.lists.first, &state.lists.second, &state.lists.third};
    QList<ResourceList> lists;
    for (int i = 0; i < 3; ++i) {
        ResourceList list{heads[i].first, heads[i].second, {}, errorOf(state.resourceErrors, keys[i])};
        for (const auto &resource : *resources[i])
            list.rows.append(resourceRow(resource, i == 1 ? std::optional(makeLink(resource, state.status)) : std::nullopt));
        // Appended even when it has no rows or carries an error, so callers get exactly three
        // lists.
        lists.append(list);
    }
    return lists;
}
} // namespace

QList<ResourceList> awsLists(const AWSState &state)
{
    // The order is more than display: cloudLists links position 1 only, so App Runner has to stay
    // in the middle to match appRunnerLink.
    return cloudLists(state,
                      {{QuelboIcon("desktopcomputer"), QStringLiteral("EC2 INSTANCES")},
                       {QuelboIcon("shippingbox"), QStringLiteral("APP RUNNER")},
                       {QuelboIcon("cylinder"), QStringLiteral("RDS")}},
                      {QStringLiteral("ec2"), QStringLiteral("appRunner"), QStringLiteral("rds")}, appRunnerLink);
}

QList<ResourceList> azureLists(const AzureState &state)
{
    // Container Apps takes the linked middle position here. The key "sql" also occurs for Google
    // Cloud, but each provider's state has its own error map.
    return cloudLists(state,
                      {{QuelboIcon("desktopcomputer"), QStringLiteral("VIRTUAL MACHINES")},
                       {QuelboIcon("shippingbox"), QStringLiteral("CONTAINER APPS")},
                       {QuelboIcon("cylinder"), QStringLiteral("AZURE SQL")}},
                      {QStringLiteral("vm"), QStringLiteral("containerApps"), QStringLiteral("sql")}, containerAppLink);
}

// ---- The project picker -----------------------------------------------------------------------

QList<GCloudProject> filteredProjects(const QList<GCloudProject> &projects, const QString &searchText)
{
    // Only the ends are trimmed; spaces inside the search text must match as typed. A blank search
    // returns the whole list.
    const QString needle = searchText.trimmed();
    if (needle.isEmpty())
        return projects;
    QList<GCloudProject> found;
    // A match in either the name or the ID is enough: "prod" finds the name "Shop Production" as
    // well as the ID "shop-prod-1". The original order is kept.
    for (const auto &project : projects)
        if (project.name.contains(needle, Qt::CaseInsensitive) || project.projectID.contains(needle, Qt::CaseInsensitive))
            found.append(project);
    return found;
}

bool isActiveProject(const GCloudProject &project, const std::optional<GCloudStatus> &status)
{
    // Compares with the project's ID, not its display name, and the case must match. Without a
    // status or an active project no project is active.
    return status && status->activeProject && *status->activeProject == project.projectID;
}

// ---- Documentation ----------------------------------------------------------------------------

QString googleCloudInstallAddress() { return QStringLiteral("https://cloud.google.com/sdk/docs/install"); }
QString awsInstallAddress() { return QStringLiteral("https://docs.aws.amazon.com/cli/latest/userguide/getting-started-install.html"); }
QString awsAuthenticationAddress() { return QStringLiteral("https://docs.aws.amazon.com/cli/latest/userguide/cli-chap-authentication.html"); }
// The desktop is Linux: the Linux installation page is the one that helps.
QString azureInstallAddress() { return QStringLiteral("https://learn.microsoft.com/cli/azure/install-azure-cli-linux"); }

} // namespace QuelboCloudSurfaceContent
