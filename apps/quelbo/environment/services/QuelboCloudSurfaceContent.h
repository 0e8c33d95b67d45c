#pragma once

#include "apps/quelbo/project/QuelboCloudServiceLink.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"
#include "apps/quelbo/environment/services/model/QuelboCloudResourcesModel.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// What the Google Cloud, AWS and Azure panes show, decided from the cloud
// controller's state alone: which body a pane shows, its status line and
// footer, the values of its summary cards, the rows of its resource lists
// with the link each row offers, and the project picker's filter. No
// widgets here; the panes only draw what these functions say.
namespace QuelboCloudSurfaceContent {
using GoogleCloudState = QuelboCloudController::GoogleCloudState;
using AWSState = QuelboCloudController::AWSState;
using AzureState = QuelboCloudController::AzureState;
using GCloudStatus = QuelboHelperWire::GCloudStatus;
using GCloudProject = QuelboHelperWire::GCloudProject;
using AWSStatus = QuelboHelperWire::AWSStatus;
using AzureStatus = QuelboHelperWire::AzureStatus;
using CloudResource = QuelboHelperWire::CloudResource;

// The colours the cloud panes share beside the chrome's tones; a shade
// deeper in a light window, so they stay legible there.
QColor errorRed(const QuelboChromeColors &ink);
QColor healthyGreen(const QuelboChromeColors &ink);

// Cards and resource lists sit side by side while each keeps a useful
// width; in a narrow pane (the right column) they stack.
constexpr int minimumItemWidth = 180;
bool itemsSideBySide(int paneWidth, int itemCount);

// ---- The body of a pane ---------------------------------------------------------------------
// `signIn` is AWS's credentials state (AWS has no sign-in of its own).
enum class Body { connecting, connectionFailed, cliRequired, signIn, connected };

Body googleCloudBody(const GoogleCloudState &state);
Body awsBody(const AWSState &state);
Body azureBody(const AzureState &state);

// ---- Header -----------------------------------------------------------------------------------
QString googleCloudStatusLine(const GoogleCloudState &state);
QString awsStatusLine(const AWSState &state);
QString azureStatusLine(const AzureState &state);

// Busy: the header's progress shows and its refresh button is off. AWS
// has only its refresh; the other two also sign in and out and select.
bool googleCloudBusy(const GoogleCloudState &state);
bool awsBusy(const AWSState &state);
bool azureBusy(const AzureState &state);

// ---- Footer -----------------------------------------------------------------------------------
QString googleCloudFooterCaption(const std::optional<GCloudStatus> &status);
QString awsFooterCaption(const std::optional<AWSStatus> &status);
QString azureFooterCaption(const std::optional<AzureStatus> &status);
// The footer's "Sign Out" is there only for a signed-in account.
bool googleCloudSignOutShown(const std::optional<GCloudStatus> &status);
bool azureSignOutShown(const std::optional<AzureStatus> &status);

// ---- Summary cards ----------------------------------------------------------------------------
QString googleCloudAccountValue(const std::optional<GCloudStatus> &status);
QString googleCloudConfigurationValue(const std::optional<GCloudStatus> &status);
QString googleCloudProjectValue(const std::optional<GCloudStatus> &status);
// The active-project button opens the picker only with projects to pick.
bool googleCloudProjectButtonEnabled(const GoogleCloudState &state);
// Why the Active Project button is off, said beside it; none while it is on
// or while a choice is being made.
std::optional<QString> googleCloudProjectButtonReason(const GoogleCloudState &state);
// A sign-in that ended in a failure: its words whole, and the sign-in link
// the tool printed (the user opens or copies it when no browser opened).
struct SignInFailure {
    QString text;
    std::optional<QString> link;
    bool operator==(const SignInFailure &) const = default;
};
SignInFailure signInFailure(const QString &message);

QString awsAccountValue(const std::optional<AWSStatus> &status);
// The profile menu names the profile the last status reported.
QString awsProfileValue(const std::optional<AWSStatus> &status);
QString awsRegionValue(const std::optional<AWSStatus> &status);
bool awsProfileMenuEnabled(const AWSState &state);
QString awsCredentialsMessage(const std::optional<AWSStatus> &status);

QString azureAccountValue(const std::optional<AzureStatus> &status);
QString azureSubscriptionValue(const std::optional<AzureStatus> &status);
bool azureSubscriptionMenuEnabled(const AzureState &state);

// ---- Resource lists ---------------------------------------------------------------------------
// One row of a resource list: a resource without a link offers no actions
// menu and no context menu; the column fills in whether the project links it.
using ResourceRow = QuelboCloudResource;

// One list: header, rows, and the error that replaces them.
struct ResourceList {
    QString symbol;
    QString title;
    QList<ResourceRow> rows;
    std::optional<QString> error;
    bool operator==(const ResourceList &) const = default;
};

// The first letter of each word upper case, the rest lower case; words are
// separated by white space only ("PENDING_CREATE" becomes "Pending_create").
QString capitalised(const QString &text);

// Google Cloud's three lists: Cloud Run, Compute Engine, Cloud SQL. Only
// Cloud Run rows offer a link, recorded with the active project.
QList<ResourceList> googleCloudLists(const GoogleCloudState &state);
QuelboCloudServiceLink cloudRunLink(const QuelboHelperWire::GCloudRunService &service, const std::optional<GCloudStatus> &status);

// AWS's EC2, App Runner and RDS; Azure's virtual machines, container apps
// and SQL servers. Only App Runner services and container apps link.
QList<ResourceList> awsLists(const AWSState &state);
QList<ResourceList> azureLists(const AzureState &state);
QuelboCloudServiceLink appRunnerLink(const CloudResource &resource, const std::optional<AWSStatus> &status);
QuelboCloudServiceLink containerAppLink(const CloudResource &resource, const std::optional<AzureStatus> &status);
// A listed AWS or Azure resource as a row; `link` builds its link when the
// list offers one.
ResourceRow resourceRow(const CloudResource &resource, const std::optional<QuelboCloudServiceLink> &link);

// ---- The project picker -----------------------------------------------------------------------
// The projects whose name or ID contains the trimmed search text in any
// letter case, in the given order; all of them for a blank search.
QList<GCloudProject> filteredProjects(const QList<GCloudProject> &projects, const QString &searchText);
bool isActiveProject(const GCloudProject &project, const std::optional<GCloudStatus> &status);

// ---- Documentation ----------------------------------------------------------------------------
// The vendors' public pages the panes link to.
QString googleCloudInstallAddress();
QString awsInstallAddress();
QString awsAuthenticationAddress();
QString azureInstallAddress();
} // namespace QuelboCloudSurfaceContent
