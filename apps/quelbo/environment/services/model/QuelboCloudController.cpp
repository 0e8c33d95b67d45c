// Docker, Google Cloud, AWS and Azure: each is one provider state of the
// same shape (QuelboServiceProviderState) driven the same way: refused
// without the Helper or while busy, a status request and the provider's
// lists off the main thread, then one publication. Per-list failures empty
// that list only and are kept under the list's key.
#include "QuelboCloudController.h"
#include "QuelboServicesModelLogging.h"
#include "apps/quelbo/environment/packages/model/QuelboServicesRequest.h"
#include "apps/quelbo/environment/packages/model/QuelboServicesRules.h"

#include "QuelboServicesSurfaceRules.h"

#include "apps/quelbo/helper_client/QuelboHelperCloudClient.h"
#include "apps/quelbo/helper_client/QuelboHelperDockerClient.h"
#include "apps/quelbo/helper_client/QuelboHelperFamilySupport.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/feature_host/QuelboWindowProject.h"

using QuelboServiceProviderRules::takeList;
using Client = QuelboHelperClient;

#include <QJsonObject>
#include <QTimer>

namespace {

// How often a running sign-in's output is read for its sign-in page.
constexpr int signInFollowMilliseconds = 500;

// A refresh's begin, shared by every provider: without the Helper only the
// provider's sentence is published; a busy provider drops the request.
template <class State>
bool beginProviderRefresh(State &state, bool helperAvailable, const QString &helperRequired)
{
    // The Helper check comes before the busy check, so a provider that is busy when the Helper
    // goes away still gets the sentence in its error. Its status, lists and flags stay as they
    // were.
    if (!helperAvailable) {
        state.error = helperRequired;
        return false;
    }
    if (state.busy())
        return false;
    // Returning true obliges the caller to start a request whose answer sets refreshing back to
    // false. Only the errors are cleared here: the old status and lists stay on view until the
    // answer replaces them.
    state.refreshing = true;
    state.error.reset();
    state.resourceErrors.clear();
    return true;
}

// One resource list to read: how to ask for it, the key its failure is filed under, and a member
// pointer naming the slot of CloudLists it fills. AWS and Azure share that one struct, so first,
// second and third mean different resources for each.
struct CloudListRequest {
    QString method;
    QString path;
    QString key;
    QList<QuelboHelperWire::CloudResource> QuelboCloudController::CloudLists::*list;
};

// The tables are function statics, built once on first use, so the returned reference stays valid
// for callers on any thread. The position in a table and the slot must be kept in step with
// whoever reads the lists: first holds EC2 instances for AWS but virtual machines for Azure.
const QList<CloudListRequest> &cloudListRequests(bool aws)
{
    using L = QuelboCloudController::CloudLists;
    static const QList<CloudListRequest> awsLists = {
        {QStringLiteral("POST"), QStringLiteral("v1/aws/ec2/instances"), QStringLiteral("ec2"), &L::first},
        {QStringLiteral("POST"), QStringLiteral("v1/aws/apprunner/services"), QStringLiteral("appRunner"), &L::second},
        {QStringLiteral("POST"), QStringLiteral("v1/aws/rds/instances"), QStringLiteral("rds"), &L::third}};
    static const QList<CloudListRequest> azureLists = {
        {QStringLiteral("GET"), QStringLiteral("v1/azure/vm/instances"), QStringLiteral("vm"), &L::first},
        {QStringLiteral("GET"), QStringLiteral("v1/azure/container-apps"), QStringLiteral("containerApps"), &L::second},
        {QStringLiteral("GET"), QStringLiteral("v1/azure/sql/servers"), QStringLiteral("sql"), &L::third}};
    return aws ? awsLists : azureLists;
}

// What a status request and the lists after it answered.
template <class Status, class Lists>
struct ProviderAnswer {
    // It starts as a failure, so an answer handed back before any status was read counts as the
    // Helper being unavailable and never as an empty success.
    Client::Result<Status> status = std::unexpected(QuelboExternalHelperError::unavailable());
    Lists lists;
    QMap<QString, QString> errors;
};
using GoogleAnswer = ProviderAnswer<QuelboHelperCloudClient::GCloudStatus, QuelboCloudController::GoogleCloudLists>;
// AWS and Azure answers differ only in their status type, which lets fetchCloudLists fill either
// one.
template <class Status>
using CloudAnswer = ProviderAnswer<Status, QuelboCloudController::CloudLists>;

// The three lists one after the other, each whatever the others gave.
template <class Answer>
void fetchCloudLists(const Client &helper, bool aws, const std::optional<QJsonObject> &body, Answer &answer)
{
    // The member pointer in each entry picks the slot to fill, so this one loop serves both
    // providers. Only AWS sends the body, which carries the profile and region; for Azure it is
    // dropped even if one is passed.
    for (const auto &list : cloudListRequests(aws)) {
        takeList(answer.lists.*(list.list),
                 helper.clouds().cloudResources(list.method, list.path, aws ? body : std::nullopt,
                                       aws ? QStringLiteral("AWS") : QStringLiteral("Azure")),
                 list.key, answer.errors, describe);
    }
}

// The three lists that belong to the active project. The account's projects are not among them, so
// a project change can call this without reading the projects again.
void fetchGoogleResources(const Client &helper, GoogleAnswer &answer)
{
    takeList(answer.lists.runServices, helper.clouds().gcloudRunServices(), QStringLiteral("cloudRun"), answer.errors, describe);
    takeList(answer.lists.computeInstances, helper.clouds().gcloudComputeInstances(), QStringLiteral("compute"), answer.errors, describe);
    takeList(answer.lists.sqlInstances, helper.clouds().gcloudSQLInstances(), QStringLiteral("sql"), answer.errors, describe);
}

// The warning lines of an answer: its status's failure, or each list that
// could not be read.
template <class Answer>
void logFailures(const Answer &answer, const QString &what)
{
    // With a failed status no list was asked for, so there is nothing more to log.
    if (!answer.status) {
        quelboLogHelperFailure(quelboServicesModelLog(), what, answer.status.error());
        return;
    }
    // Each failed list gets its own line: for what "gcloud status" and key "sql" it begins "gcloud
    // status, then the list sql".
    for (auto it = answer.errors.cbegin(); it != answer.errors.cend(); ++it)
        ALog(quelboServicesModelLog()).failure(what + QStringLiteral(", then the list ") + it.key(), std::nullopt, it.value());
}

// A refresh's answer: the status with its lists, or the failure with none.
template <class State, class Answer>
void publishRefresh(State &state, const Answer &answer, const QString &what)
{
    // Changes the state only; the caller calls publish() afterwards, once it has added what is
    // particular to its provider.
    logFailures(answer, what);
    // Assigned whatever the status was. After a failed status the answer's lists are empty, so
    // resources from the earlier connection do not stay beside the new error.
    state.lists = answer.lists;
    if (answer.status) {
        state.status = *answer.status;
        // beginProviderRefresh emptied resourceErrors when this refresh began, so inserting leaves
        // just the failures of this answer.
        for (auto it = answer.errors.cbegin(); it != answer.errors.cend(); ++it)
            state.resourceErrors.insert(it.key(), it.value());
    } else {
        state.status.reset();
        state.error = describe(answer.status.error());
    }
    state.refreshing = false;
}

// A project or subscription change's answer: the new status and the
// resource lists read for it; the other lists stay.
template <class State, class Answer, class TakeLists>
void publishSelection(State &state, const Answer &answer, TakeLists takeLists, const QString &what)
{
    // Like publishRefresh this leaves publish() to the caller, but a failure here is milder: the
    // previous status and lists stay and only the error is set. That covers both a refused change
    // and a status that could not be read after it.
    logFailures(answer, what);
    if (answer.status) {
        state.status = *answer.status;
        state.resourceErrors = answer.errors;
        // The caller decides which lists to take over, because a provider may have lists this
        // request did not read and which would arrive here empty.
        takeLists(state.lists, answer.lists);
    } else {
        state.error = describe(answer.status.error());
    }
    // Cleared on success and failure alike; left set, it would make the select methods turn down
    // every later change.
    state.selectionInProgress = false;
}

} // namespace

QuelboCloudController::QuelboCloudController(QuelboWindowProject &project, QuelboHelperStatusModel &helper, QObject *parent)
    : QuelboHelperBackedController(project, parent)
    , helper_(helper)
{
}

// ---- Docker ------------------------------------------------------------------------------------

void QuelboCloudController::refreshDocker()
{
    const QString helperRequired = QuelboServicesRules::helperRequiredText(QStringLiteral("connect to Docker"));
    // Handled here and not in beginProviderRefresh, because Docker also shows the sentence as its
    // status text. That is why the call below passes true for the Helper.
    if (!helper_.state().helperAvailable) {
        docker_.error = helperRequired;
        docker_.extra.statusText = helperRequired;
        publish();
        return;
    }
    // A container action blocks a refresh too, since it ends with a snapshot of its own. The order
    // of the two tests matters: beginProviderRefresh sets refreshing, so it must not run when the
    // action alone already rules the refresh out.
    if (docker_.extra.operationContainerID || !beginProviderRefresh(docker_, true, helperRequired))
        return;
    docker_.extra.statusText = QStringLiteral("Connecting to Docker\u2026");
    publish();
    // The project's URL is copied into the lambda here, because the work runs off the main thread
    // and must not reach back into the controller. The second lambda, which takes the answer, is
    // the one that touches docker_.
    request(quelboServicesModelLog(), QStringLiteral("docker status"), [project = projectURL()](Client &helper) { return helper.docker().status(project); },
            [this](const Client::Result<QuelboHelperDockerClient::DockerSnapshot> &snapshot) {
                takeDockerSnapshot(snapshot);
                docker_.refreshing = false;
                publish();
            });
}

// Takes a snapshot into the state for both a refresh and a container action, and returns whether
// the engine answered. It neither publishes nor clears a busy flag: the two callers hold different
// ones, refreshing and operationContainerID.
bool QuelboCloudController::takeDockerSnapshot(const Client::Result<QuelboHelperWire::DockerSnapshot> &snapshot)
{
    if (!snapshot) {
        // The engine did not answer: nothing it listed before is known any more.
        docker_.lists = {};
        docker_.extra.selectedContainerID.reset();
        docker_.extra.actionFailure.reset();
        docker_.status.reset();
        docker_.error = describe(snapshot.error());
        docker_.extra.statusText = *docker_.error;
        return false;
    }
    // Needed for the action path, which does not go through beginProviderRefresh and so may still
    // carry an older error. A previous actionFailure is left alone here.
    docker_.error.reset();
    docker_.status = DockerEngine{snapshot->context, snapshot->serverVersion, snapshot->endpoint};
    docker_.lists = {snapshot->containers, snapshot->images, snapshot->networks, snapshot->volumes};
    // The chosen container may be missing from the new list, so the selection is checked against
    // it each time the list is replaced.
    docker_.extra.selectedContainerID = QuelboServicesRules::repairedContainerSelection(docker_.extra.selectedContainerID, snapshot->containers);
    docker_.extra.statusText = QuelboServicesRules::dockerConnectedStatus(snapshot->containers.size(), snapshot->images.size());
    return true;
}

// An empty value clears the choice. The ID is not checked against the listed containers; the next
// successful snapshot does that.
void QuelboCloudController::selectDockerContainer(const std::optional<QString> &containerID)
{
    docker_.extra.selectedContainerID = containerID;
    publish();
}

void QuelboCloudController::performDockerContainerAction(QuelboHelperWire::DockerContainerOperation action,
                                                         const QuelboHelperWire::DockerContainer &container)
{
    // One action at a time for the whole engine, not one per container, and none during a refresh,
    // so two snapshots never compete to fill the lists.
    if (docker_.extra.operationContainerID || docker_.refreshing)
        return;
    const QString word = QuelboHelperWire::dockerContainerOperationText(action);
    // Serves as the lock tested above and in refreshDocker, and tells which container is being
    // worked on. The answer resets it on every path.
    docker_.extra.operationContainerID = container.id;
    docker_.extra.actionFailure.reset();
    docker_.extra.statusText = QStringLiteral("Docker is trying to ") + word + u' ' + container.name + QStringLiteral("\u2026");
    publish();
    // The two results are kept apart because each can fail without the other, and the answer below
    // treats the combinations differently.
    struct Outcome {
        Client::Result<std::optional<QuelboHelperWire::DockerContainerRunState>> acted;
        Client::Result<QuelboHelperDockerClient::DockerSnapshot> snapshot;
    };
    // The engine is read again whatever the action gave: a refusal may be
    // the engine gone, and a start may have ended at once.
    request([project = projectURL(), action, id = container.id](Client &helper) -> Outcome {
        // Run to its end before the status is asked for, so that the snapshot shows the engine
        // after the action.
        auto acted = helper.docker().containerAction(action, id, project);
        return {std::move(acted), helper.docker().status(project)};
    }, [this, name = container.name, id = container.id, word](const Outcome &outcome) {
        logIfFailed(quelboServicesModelLog(), QStringLiteral("docker ") + word, outcome.acted);
        logIfFailed(quelboServicesModelLog(), QStringLiteral("docker ") + word + QStringLiteral(", then docker status"), outcome.snapshot);
        docker_.extra.operationContainerID.reset();
        if (!outcome.acted && outcome.snapshot) {
            // Refused by an engine that answers: the lists stay as the user
            // saw them, so the refusal stands beside the container it was
            // for even when that one is gone; a refresh brings the engine's.
            docker_.extra.actionFailure = DockerExtra::ActionFailure{id, describe(outcome.acted.error())};
            docker_.extra.statusText = name + QStringLiteral(": ") + word + QStringLiteral(" failed.");
        } else if (takeDockerSnapshot(outcome.snapshot) && outcome.acted) {
            // Reached when the engine answered and the action was accepted. The snapshot is taken
            // first in the condition above so that an engine that is gone clears the lists even if
            // the action failed too. The action's result may hold no run state; then there is
            // nothing to judge and it counts as completed.
            if (const auto ended = outcome.acted->has_value() ? QuelboServicesRules::dockerStartEnded(name, **outcome.acted)
                                                                     : std::nullopt) {
                // The Helper carried out the start, but the container did not keep running. It is
                // shown like a refusal, beside its container, though here the lists are already
                // the new ones.
                docker_.extra.actionFailure = DockerExtra::ActionFailure{id, *ended};
                docker_.extra.statusText = *ended;
            } else {
                // Replaces the connected text takeDockerSnapshot has just set. For a container
                // named web and the word start it reads "web: start completed."
                docker_.extra.statusText = name + QStringLiteral(": ") + word + QStringLiteral(" completed.");
            }
        }
        // Published before the signal, so whoever handles dockerChangedByAction finds the new
        // state. The signal depends on the action alone and is sent even when the snapshot after
        // it failed.
        publish();
        if (outcome.acted)
            Q_EMIT dockerChangedByAction();
    });
}

void QuelboCloudController::reportDockerDesktopStarting(const QString &status)
{
    docker_.extra.statusText = status;
    publish();
}

void QuelboCloudController::reportDockerDesktopMissing(const QString &message)
{
    // Unlike the starting report, this one is also an error. The engine's status and lists are
    // left as they are.
    docker_.error = message;
    docker_.extra.statusText = message;
    publish();
}

// ---- Google Cloud --------------------------------------------------------------------------------

void QuelboCloudController::refreshGoogleCloud()
{
    // Tested ahead of beginProviderRefresh so that a call during other work returns without
    // publishing or touching the error, even when the Helper is gone.
    if (gcloud_.busy())
        return;
    const bool started = beginProviderRefresh(gcloud_, helper_.state().helperAvailable,
        QuelboServicesRules::helperRequiredText(QStringLiteral("connect to Google Cloud")));
    // Published in either case: it shows the refresh under way or the sentence that the Helper is
    // required.
    publish();
    if (!started)
        return;
    request([](Client &helper) {
        GoogleAnswer answer;
        answer.status = helper.clouds().gcloudStatus();
        // Without the tool or an account the lists could not be read. The answer goes back with
        // its status and empty lists, and publishRefresh then empties the ones on view.
        if (!answer.status || !answer.status->installed || !answer.status->activeAccount)
            return answer;
        takeList(answer.lists.projects, helper.clouds().gcloudProjects(), QStringLiteral("projects"), answer.errors, describe);
        // Listing projects needs only the account, while services, instances and databases belong
        // to a project. An account with no active project therefore gets its projects and nothing
        // else.
        if (answer.status->activeProject)
            fetchGoogleResources(helper, answer);
        return answer;
    }, [this](const GoogleAnswer &answer) {
        publishRefresh(gcloud_, answer, QStringLiteral("gcloud status"));
        // A missing tool is a successful status, so publishRefresh sets no error for it; the
        // sentence is added here.
        if (answer.status && !answer.status->installed)
            gcloud_.error = answer.status->message.value_or(QStringLiteral("Google Cloud CLI was not found."));
        publish();
    });
}

// The four sign-in and sign-out calls in one: google picks the provider's state and path, signIn
// the direction. Both providers sign in with a timeout of 605; signing out gets 125 for Google
// Cloud and 65 for Azure.
void QuelboCloudController::signInOrOutOfCloud(bool google, bool signIn)
{
    auto &busy = google ? gcloud_.authInProgress : azure_.authInProgress;
    auto &error = google ? gcloud_.error : azure_.error;
    if (!helper_.state().helperAvailable || busy)
        return;
    busy = true;
    error.reset();
    std::optional<QJsonObject> body;
    if (google && signIn) {
        // A new ID for each sign-in, with no link and not cancelled. The same ID goes to the
        // Helper in the body, so that reading the output and cancelling can name this very
        // sign-in.
        gcloud_.extra = {QuelboHelperFamilySupport::newRequestID(), std::nullopt, false};
        body = QJsonObject{{QStringLiteral("requestID"), gcloud_.extra.requestID}};
        // The follower stops unless authInProgress is set and the ID matches, so both are in place
        // before it starts.
        followGoogleCloudSignIn(gcloud_.extra.requestID);
    }
    publish();
    const QString path = google ? (signIn ? QStringLiteral("v1/gcloud/login") : QStringLiteral("v1/gcloud/logout"))
                                : (signIn ? QStringLiteral("v1/azure/login") : QStringLiteral("v1/azure/logout"));
    // The sign-in lasts as long as the provider's browser sign-in does.
    const double timeout = signIn ? 605 : (google ? 125 : 65);
    // The result type covers three cases: nothing for a sign-in, whose status is read by the
    // refresh that follows, and the provider's own status for a sign-out, read within the same
    // request.
    request(quelboServicesModelLog(),
            (google ? QStringLiteral("gcloud ") : QStringLiteral("az ")) + (signIn ? QStringLiteral("login") : QStringLiteral("logout")),
            [google, signIn, path, timeout, body](Client &helper) -> Client::Result<std::variant<std::monostate, QuelboHelperCloudClient::GCloudStatus, QuelboHelperCloudClient::AzureStatus>> {
        if (google) {
            if (auto done = helper.clouds().gcloudRequest(QStringLiteral("POST"), path, body, timeout); !done)
                return std::unexpected(done.error());
        } else if (auto done = helper.clouds().azureRequest(QStringLiteral("POST"), path, std::nullopt, timeout, QStringLiteral("Azure")); !done) {
            return std::unexpected(done.error());
        }
        if (signIn)
            return std::monostate{};
        if (google) {
            auto status = helper.clouds().gcloudStatus();
            if (!status)
                return std::unexpected(status.error());
            return *status;
        }
        auto status = helper.clouds().azureStatus();
        if (!status)
            return std::unexpected(status.error());
        return *status;
    }, [this, google, signIn](const Client::Result<std::variant<std::monostate, QuelboHelperCloudClient::GCloudStatus, QuelboHelperCloudClient::AzureStatus>> &result) {
        // Taken afresh from the flag, since the references at the top of the method are locals
        // that are gone by the time the answer arrives.
        auto &busy = google ? gcloud_.authInProgress : azure_.authInProgress;
        // Must be read before the reset below, which wipes the cancelled mark. The reset also
        // empties the request ID, so a late reply to the follower no longer matches and ends it.
        const bool cancelled = google && signIn && gcloud_.extra.cancelled;
        if (google && signIn)
            gcloud_.extra = {};
        if (!result && !cancelled) {
            (google ? gcloud_.error : azure_.error) = describe(result.error());
            busy = false;
            publish();
            return;
        }
        // Only a cancelled sign-in is left here. If the sign-in succeeded before the cancel took
        // effect, the result holds a value and it goes on as an ordinary sign-in.
        if (!result) {
            // A cancelled sign-in leaves the account as it was.
            busy = false;
            publish();
            return;
        }
        // The request returned the status that matches google for a sign-out, so std::get finds
        // its type. The lists belonged to the account just left and are emptied.
        if (!signIn) {
            if (google) {
                gcloud_.status = std::get<QuelboHelperCloudClient::GCloudStatus>(*result);
                gcloud_.lists = {};
            } else {
                azure_.status = std::get<QuelboHelperCloudClient::AzureStatus>(*result);
                azure_.lists = {};
            }
        }
        // Has to be cleared before the refresh below, because both refresh methods return at once
        // while their provider is busy.
        busy = false;
        publish();
        if (signIn)
            google ? refreshGoogleCloud() : refreshAzure();
    });
}

void QuelboCloudController::signInToGoogleCloud() { signInOrOutOfCloud(true, true); }

void QuelboCloudController::cancelGoogleCloudSignIn()
{
    // A sign-out sets authInProgress as well, but has no request ID, so it cannot be cancelled
    // here. A second cancel does nothing.
    if (!gcloud_.authInProgress || gcloud_.extra.requestID.isEmpty() || gcloud_.extra.cancelled)
        return;
    // authInProgress stays set. The mark only tells the sign-in's answer to treat its failure as
    // the user's wish and show no error.
    gcloud_.extra.cancelled = true;
    publish();
    // The sign-in's own reply ends the wait once the Helper has stopped the tool.
    request([id = gcloud_.extra.requestID](Client &helper) { return helper.clouds().stopRequest(id); },
            [](const Client::Result<void> &) {});
}

void QuelboCloudController::followGoogleCloudSignIn(const QString &requestID)
{
    // gcloud prints the sign-in page as it starts; it is read until it is
    // there or the sign-in ends.
    request([requestID](Client &helper) { return helper.clouds().gcloudSignInOutput(requestID); },
            [this, requestID](const Client::Result<QuelboHelperCloudClient::DockerCommandResponse> &output) {
                // Ends the reading once the sign-in is over. The ID is compared as well because
                // another sign-in may have begun meanwhile, with a follower of its own.
                if (!gcloud_.authInProgress || gcloud_.extra.requestID != requestID)
                    return;
                // Both output streams are searched, joined by a line break so that the end of one
                // cannot run into an address in the other. A failed read is not reported; like
                // output without an address, it leads to another try.
                if (output)
                    if (auto link = QuelboServicesSurfaceRules::webAddressIn(output->stderrText + u'\n' + output->stdoutText)) {
                        gcloud_.extra.link = link;
                        publish();
                        return;
                    }
                // The wait starts after a reply, so reads of one sign-in never overlap. With the
                // controller as its context object, the timer does not fire once the controller is
                // destroyed.
                QTimer::singleShot(signInFollowMilliseconds, this, [this, requestID] { followGoogleCloudSignIn(requestID); });
            });
}
void QuelboCloudController::signOutOfGoogleCloud() { signInOrOutOfCloud(true, false); }

void QuelboCloudController::selectGoogleCloudProject(const QString &projectID)
{
    // Choosing the project that is already active does nothing. With no status known yet, any
    // project is let through.
    if (!helper_.state().helperAvailable || gcloud_.selectionInProgress
        || (gcloud_.status && gcloud_.status->activeProject == projectID))
        return;
    gcloud_.selectionInProgress = true;
    gcloud_.error.reset();
    publish();
    request([projectID](Client &helper) {
        GoogleAnswer answer;
        if (auto selected = helper.clouds().selectGCloudProject(projectID); !selected) {
            // A refused change travels as a failed status, so publishSelection needs only one
            // failure path.
            answer.status = std::unexpected(selected.error());
            return answer;
        }
        answer.status = helper.clouds().gcloudStatus();
        if (answer.status)
            fetchGoogleResources(helper, answer);
        return answer;
    }, [this](const GoogleAnswer &answer) {
        // The projects are not read again.
        publishSelection(gcloud_, answer, [](auto &lists, const auto &read) {
            // Copied one by one: the answer's projects were never read, and assigning the whole
            // struct would empty the list the user chooses from.
            lists.runServices = read.runServices;
            lists.computeInstances = read.computeInstances;
            lists.sqlInstances = read.sqlInstances;
        }, QStringLiteral("gcloud config set project"));
        publish();
    });
}

// ---- AWS and Azure ---------------------------------------------------------------------------------

void QuelboCloudController::refreshAWS()
{
    const bool started = beginProviderRefresh(aws_, helper_.state().helperAvailable,
        QuelboServicesRules::helperRequiredText(QStringLiteral("connect to AWS")));
    publish();
    if (!started)
        return;
    // Profile and region are copied as they stand now, for the worker thread.
    request([profile = aws_.extra.profile, region = aws_.extra.region](Client &helper) {
        CloudAnswer<QuelboHelperCloudClient::AWSStatus> answer;
        answer.status = helper.clouds().awsStatus(profile, region);
        // The lists go with the profile and region the status reported.
        if (answer.status && answer.status->installed && answer.status->accountID)
            fetchCloudLists(helper, true, QuelboHelperCloudClient::awsRequestBody(answer.status->activeProfile, answer.status->region), answer);
        return answer;
    }, [this](const CloudAnswer<QuelboHelperCloudClient::AWSStatus> &answer) {
        publishRefresh(aws_, answer, QStringLiteral("aws status"));
        // The next refresh asks for the profile and region AWS actually reported. After a failure
        // the requested ones stay, so a retry asks for the same again.
        if (answer.status) {
            aws_.extra.profile = answer.status->activeProfile;
            aws_.extra.region = answer.status->region;
        }
        publish();
    });
}

void QuelboCloudController::selectAWSProfile(const QString &profile)
{
    if (aws_.extra.profile == profile || aws_.refreshing)
        return;
    // Set before refreshAWS, which copies it into its request. The status is dropped because it
    // describes the previous profile's account; the old lists stay until the refresh answers.
    aws_.extra.profile = profile;
    aws_.status.reset();
    publish();
    refreshAWS();
}

void QuelboCloudController::refreshAzure()
{
    if (azure_.busy())
        return;
    const bool started = beginProviderRefresh(azure_, helper_.state().helperAvailable,
        QuelboServicesRules::helperRequiredText(QStringLiteral("connect to Azure")));
    publish();
    if (!started)
        return;
    request([](Client &helper) {
        CloudAnswer<QuelboHelperCloudClient::AzureStatus> answer;
        answer.status = helper.clouds().azureStatus();
        // All three lists are read within the active subscription, so without one they are not
        // asked for and come back empty.
        if (answer.status && answer.status->installed && answer.status->activeSubscriptionID)
            fetchCloudLists(helper, false, std::nullopt, answer);
        return answer;
    }, [this](const CloudAnswer<QuelboHelperCloudClient::AzureStatus> &answer) {
        publishRefresh(azure_, answer, QStringLiteral("az status"));
        publish();
    });
}

void QuelboCloudController::signInToAzure() { signInOrOutOfCloud(false, true); }
void QuelboCloudController::signOutOfAzure() { signInOrOutOfCloud(false, false); }

void QuelboCloudController::selectAzureSubscription(const QString &subscriptionID)
{
    // No Helper check: without it the request fails and says so.
    if (azure_.selectionInProgress || (azure_.status && azure_.status->activeSubscriptionID == subscriptionID))
        return;
    azure_.selectionInProgress = true;
    azure_.error.reset();
    publish();
    request([subscriptionID](Client &helper) {
        CloudAnswer<QuelboHelperCloudClient::AzureStatus> answer;
        if (auto selected = helper.clouds().selectAzureSubscription(subscriptionID); !selected) {
            answer.status = std::unexpected(selected.error());
            return answer;
        }
        // Read again after the change, so the active subscription shown is the one Azure reports
        // and not merely the ID that was asked for.
        answer.status = helper.clouds().azureStatus();
        if (answer.status)
            fetchCloudLists(helper, false, std::nullopt, answer);
        return answer;
    }, [this](const CloudAnswer<QuelboHelperCloudClient::AzureStatus> &answer) {
        // All the Azure lists belong to the subscription and were all read again, so the struct is
        // replaced whole, unlike Google Cloud's.
        publishSelection(azure_, answer, [](auto &lists, const auto &read) { lists = read; }, QStringLiteral("az account set"));
        publish();
    });
}

// ---- Links to deployed services ----------------------------------------------------------------

QList<QuelboCloudServiceLink> QuelboCloudController::cloudServiceLinks() const
{
    // Returned as a copy, so a caller may go through it while linking or unlinking changes the
    // project's own list.
    return project().projectStore().project.cloudServiceLinks;
}

bool QuelboCloudController::isCloudServiceLinked(const QuelboCloudServiceLink &link) const
{
    // Links are matched by ID alone; a stored link whose other details differ still counts as
    // linked.
    const QString id = link.id();
    const auto &links = project().projectStore().project.cloudServiceLinks;
    return std::any_of(links.cbegin(), links.cend(), [&id](const auto &stored) { return stored.id() == id; });
}

void QuelboCloudController::linkCloudService(const QuelboCloudServiceLink &link)
{
    auto &store = project().projectStore();
    // The store is changed before publishing, so that views reading cloudServiceLinks() on the
    // update find the new list. unlinkCloudService keeps the same order.
    store.linkCloudService(link);
    publish();
}

void QuelboCloudController::unlinkCloudService(const QString &linkID)
{
    auto &store = project().projectStore();
    store.removeCloudServiceLink(linkID);
    publish();
}
