/*
 * Answers requests about Google Cloud, AWS and Azure by running the vendors' command line tools
 * and turning their output into replies. Each handler finds its tool, runs it with a time limit
 * and either passes the output on as a command reply or reads its JSON into a status or a list of
 * resources. A missing tool, a tool that cannot be run and a tool that exits with an error are
 * told apart along the way. The handlers keep no state between calls except the table of running
 * Google Cloud sign-ins, which `gcloudLogin` fills and `gcloudLoginOutput` reads from another
 * request.
 */
#include "apps/helper/HelperCloudService.h"

#include "apps/helper/HelperCommandLineTools.h"
#include "libs/helper_protocol/QuelboHelperAWSAzureTypes.h"
#include "libs/helper_protocol/QuelboHelperGCloudTypes.h"
#include "libs/utilities/QuelboChildProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <map>
#include <mutex>

namespace HelperCloudService {

namespace {

using namespace std::chrono_literals;
namespace Tools = HelperCommandLineTools;
using Tools::Finished;
using QuelboHelperWire::AWSStatus;
using QuelboHelperWire::AzureStatus;
using QuelboHelperWire::AzureSubscription;
using QuelboHelperWire::CloudResource;
using QuelboHelperWire::CloudResourceListResponse;
using QuelboHelperWire::GCloudStatus;

// The error side means that the tool could not be run at all. A tool that ran and failed is still
// a value, so callers that read the output have to check `exitCode` as well.
std::expected<Finished, QString> runTool(const QString &program, const QStringList &arguments,
                                         std::chrono::milliseconds limit, const QMap<QString, QString> &variables = {})
{
    Tools::Options options;
    options.limit = limit;
    options.variables = variables;
    return Tools::run(program, arguments, options);
}

// A command reply: the tool's outputs, or a failure when it cannot be run.
HelperReply commandReply(const QString &tool, const QString &missingText, const QStringList &arguments,
                         std::chrono::milliseconds limit)
{
    const QString program = Tools::find(tool);
    if (program.isEmpty())
        return Tools::missingToolReply(missingText);
    auto finished = runTool(program, arguments, limit);
    if (!finished)
        return Tools::missingToolReply(finished.error());
    // The exit code is not judged here: a tool that ran and failed is passed on with its outputs,
    // just like one that succeeded.
    return Tools::commandReply(*finished);
}

// Numbers, null and missing keys all become an empty text; nothing is converted. This lets callers
// chain lookups through absent objects without checking each step.
QString text(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

// An empty text is left out of a status reply.
std::optional<QString> unlessEmpty(const QString &value)
{
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// A resource without a name is shown under its identifier, so the name is empty only when both
// are.
CloudResource resource(const QString &id, const QString &name, const QString &detail, const QString &state, bool healthy)
{
    return {id, name.isEmpty() ? id : name, detail, state, healthy};
}

// The parts of a detail line that are known, joined with a middle dot.
QString detailOf(const QStringList &parts)
{
    // For example, {"t3.micro", "", " eu-west-1a "} becomes "t3.micro · eu-west-1a": empty parts
    // leave no stray separator behind.
    QStringList known;
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty())
            known.append(part.trimmed());
    return known.join(QStringLiteral(" · "));
}

HelperReply resourceFailure(const QString &message)
{
    return HelperReply::of(CloudResourceListResponse{false, {}, message});
}

// An empty list is still a success and carries no message, which keeps "nothing there" distinct
// from `resourceFailure`.
HelperReply resourceList(const QList<CloudResource> &resources)
{
    return HelperReply::of(CloudResourceListResponse{true, resources, std::nullopt});
}

// ---- Google Cloud ---------------------------------------------------------

const QString gcloudMissing = QStringLiteral("Google Cloud CLI was not found. Install it so that gcloud is on PATH, then check again.");

// The running sign-ins by the identifier of the request that started them.
std::mutex signInsLock;
// The pointers are weak, so the table does not keep a process object alive. A reader has to lock
// the pointer and be ready for null. Every access to the map happens under `signInsLock`.
std::map<QString, std::weak_ptr<QuelboChildProcess>> signIns;

HelperReply gcloudCommand(const QStringList &arguments, std::chrono::milliseconds limit)
{
    return commandReply(QStringLiteral("gcloud"), gcloudMissing, arguments, limit);
}

// ---- AWS ------------------------------------------------------------------

const QString awsMissing = QStringLiteral("AWS CLI was not found. Install it so that aws is on PATH, then check again.");

// The profile and region go to the tool as its own variables, never as
// arguments, so no value can become an option.
QMap<QString, QString> awsVariables(const QJsonObject &body)
{
    // A value that is empty after trimming or holds control characters is left out without an
    // error, and the tool then falls back to its own settings. `awsStatus` reads the same map, so
    // it reports only values that are really handed to the tool.
    QMap<QString, QString> variables;
    const QString profile = HelperBody::textOr(body, "profile").trimmed();
    const QString region = HelperBody::textOr(body, "region").trimmed();
    if (!profile.isEmpty() && !HelperBody::hasControlCharacters(profile))
        variables.insert(QStringLiteral("AWS_PROFILE"), profile);
    if (!region.isEmpty() && !HelperBody::hasControlCharacters(region)) {
        // The region goes in under both names so that the tool finds the same value whichever of
        // the two it reads.
        variables.insert(QStringLiteral("AWS_REGION"), region);
        variables.insert(QStringLiteral("AWS_DEFAULT_REGION"), region);
    }
    return variables;
}

// `reduce` receives the whole top-level object and returns the finished list, because each AWS
// command nests its items differently. Callers pass only the subcommand; the JSON output option is
// added here, and the parsing below depends on it.
template <typename Reduce>
HelperReply awsResources(const QJsonObject &body, const QStringList &arguments, Reduce reduce)
{
    const QString aws = Tools::find(QStringLiteral("aws"));
    if (aws.isEmpty())
        return resourceFailure(awsMissing);
    auto finished = runTool(aws, arguments + QStringList{QStringLiteral("--output"), QStringLiteral("json")}, 120s,
                            awsVariables(body));
    if (!finished)
        return resourceFailure(finished.error());
    // Checked before parsing, so that a failed command is reported with the tool's own failure
    // text and not as output that is not JSON.
    if (finished->exitCode != 0)
        return resourceFailure(Tools::failureText(*finished, QStringLiteral("AWS CLI command failed.")));
    const QJsonDocument document = Tools::jsonOutput(*finished);
    if (!document.isObject())
        return resourceFailure(QStringLiteral("AWS CLI returned output that is not JSON."));
    // If the expected key is absent from the object, the reducers loop over an empty array and the
    // reply is a successful empty list.
    return resourceList(reduce(document.object()));
}

// ---- Azure ----------------------------------------------------------------

const QString azureMissing = QStringLiteral("Azure CLI was not found. Install it so that az is on PATH, then check again.");

HelperReply azureCommand(const QStringList &arguments, std::chrono::milliseconds limit)
{
    return commandReply(QStringLiteral("az"), azureMissing, arguments, limit);
}

// Azure's list commands print a plain array, so `reduce` turns one element into one resource here,
// unlike in `awsResources`, where it handles the whole output. Elements that are not objects are
// skipped.
template <typename Reduce>
HelperReply azureResources(const QStringList &arguments, Reduce reduce)
{
    const QString az = Tools::find(QStringLiteral("az"));
    if (az.isEmpty())
        return resourceFailure(azureMissing);
    auto finished = runTool(az, arguments + QStringList{QStringLiteral("--output"), QStringLiteral("json")}, 120s);
    if (!finished)
        return resourceFailure(finished.error());
    if (finished->exitCode != 0)
        return resourceFailure(Tools::failureText(*finished, QStringLiteral("Azure CLI command failed.")));
    const QJsonDocument document = Tools::jsonOutput(*finished);
    if (!document.isArray())
        return resourceFailure(QStringLiteral("Azure CLI returned output that is not a JSON list."));
    QList<CloudResource> resources;
    for (const QJsonValue &value : document.array())
        if (value.isObject())
            resources.append(reduce(value.toObject()));
    return resourceList(resources);
}

} // namespace

// ---- Google Cloud ---------------------------------------------------------

HelperReply gcloudStatus(const QJsonObject &)
{
    const QString gcloud = Tools::find(QStringLiteral("gcloud"));
    GCloudStatus reply;
    reply.ok = true;
    // A tool that is not installed is a normal status, not an error: `ok` stays true and the
    // message tells the user what to do.
    if (gcloud.isEmpty()) {
        reply.message = gcloudMissing;
        return HelperReply::of(reply);
    }
    reply.installed = true;
    // The version is optional. If this call fails or its output lacks the key, the field stays
    // unset and the status goes on.
    if (auto version = runTool(gcloud, {QStringLiteral("version"), QStringLiteral("--format=json")}, 10s);
        version && version->exitCode == 0)
        reply.version = unlessEmpty(text(Tools::jsonOutput(*version).object().value(QStringLiteral("Google Cloud SDK"))));
    auto config = runTool(gcloud, {QStringLiteral("config"), QStringLiteral("list"), QStringLiteral("--format=json")}, 10s);
    if (!config) {
        // The failure carries a fresh status that says only that the tool is installed, without
        // the version that may already be in `reply`.
        GCloudStatus failed;
        failed.installed = true;
        return HelperReply::failure(config.error(), failed.toJson());
    }
    // Here the tool did run, so the reply is an ordinary status with `ok` false and the tool's own
    // text, in contrast to the failure reply above.
    if (config->exitCode != 0) {
        reply.ok = false;
        reply.message = Tools::failureText(*config, QStringLiteral("gcloud could not read its configuration."));
        return HelperReply::of(reply);
    }
    // Output that is not a JSON object yields an empty `core`, and the account and project are
    // then simply unset.
    const QJsonObject core = Tools::jsonOutput(*config).object().value(QStringLiteral("core")).toObject();
    reply.activeAccount = unlessEmpty(text(core.value(QStringLiteral("account"))));
    // The configuration may name an account that has no credentials (set by
    // hand, or revoked): signed in means one that gcloud holds credentials for.
    if (reply.activeAccount) {
        // The configured account has to match a listed one exactly. If the listing fails, `held`
        // stays false and the status shows no active account.
        auto credentialed = runTool(gcloud, {QStringLiteral("auth"), QStringLiteral("list"), QStringLiteral("--format=json")}, 10s);
        bool held = false;
        if (credentialed && credentialed->exitCode == 0)
            for (const QJsonValue &entry : Tools::jsonOutput(*credentialed).array())
                held = held || text(entry.toObject().value(QStringLiteral("account"))) == *reply.activeAccount;
        if (!held)
            reply.activeAccount.reset();
    }
    reply.activeProject = unlessEmpty(text(core.value(QStringLiteral("project"))));
    // This format prints the bare name followed by a newline instead of JSON, hence the trimming.
    // Like the version, it is left out when the call fails.
    if (auto active = runTool(gcloud, {QStringLiteral("config"), QStringLiteral("configurations"), QStringLiteral("list"),
                                       QStringLiteral("--filter=is_active=true"), QStringLiteral("--format=value(name)")},
                              10s);
        active && active->exitCode == 0)
        reply.activeConfiguration = unlessEmpty(active->stdoutText.trimmed());
    if (!reply.activeAccount)
        reply.message = QStringLiteral("Sign in to Google Cloud to see your projects and resources.");
    return HelperReply::of(reply);
}

// Blocks its thread until the sign-in finishes or ten minutes have passed, so `gcloudLoginOutput`
// has to be served by another thread to be of use meanwhile.
HelperReply gcloudLogin(const QJsonObject &body)
{
    // The tool opens the browser and waits for the consent to come back.
    // While it waits, its output (with the sign-in link, for when no browser
    // opened) is there to read under the request's identifier, and a stop
    // for that identifier ends it.
    const QString program = Tools::find(QStringLiteral("gcloud"));
    if (program.isEmpty())
        return Tools::missingToolReply(gcloudMissing);
    const QString requestID = HelperBody::textOr(body, "requestID");
    Tools::Options options;
    options.limit = 600s;
    options.requestID = requestID;
    // Without an identifier nobody could ask for this sign-in, so it is not entered in the table.
    // The callback captures the identifier by value and does not depend on this function's locals.
    if (!requestID.isEmpty())
        options.started = [requestID](const std::shared_ptr<QuelboChildProcess> &process) {
            std::lock_guard guard(signInsLock);
            signIns[requestID] = process;
        };
    auto finished = Tools::run(program, {QStringLiteral("auth"), QStringLiteral("login"), QStringLiteral("--brief")}, options);
    {
        // Removed whether the run succeeded or not, so that no entry outlasts its sign-in. With an
        // empty identifier there is no entry and the erase does nothing. The lock is not held
        // during the run, as that would block every reader for up to ten minutes.
        std::lock_guard guard(signInsLock);
        signIns.erase(requestID);
    }
    if (!finished)
        return Tools::missingToolReply(finished.error());
    return Tools::commandReply(*finished);
}

HelperReply gcloudLoginOutput(const QJsonObject &body)
{
    // The lock is held only for the lookup. The shared pointer taken there keeps the process
    // object alive while its output is read afterwards, even if `gcloudLogin` returns and erases
    // the entry in between.
    std::shared_ptr<QuelboChildProcess> process;
    {
        std::lock_guard guard(signInsLock);
        if (const auto it = signIns.find(HelperBody::textOr(body, "requestID")); it != signIns.end())
            process = it->second.lock();
    }
    // Covers an unknown identifier as well as an entry whose process object is already gone.
    if (!process)
        return Tools::refusedCommandReply(QStringLiteral("No Google Cloud sign-in runs for this request."));
    // The 0 is written here and not taken from the process, so it says nothing about how the
    // sign-in ended. The texts are everything printed up to now, so a caller that asks repeatedly
    // gets the earlier output again.
    return Tools::commandReply({0, QString::fromUtf8(process->allStdout()), QString::fromUtf8(process->allStderr()), false});
}

HelperReply gcloudLogout(const QJsonObject &)
{
    // Without an account argument gcloud revokes the active account. `--quiet` turns off its
    // prompts, which nobody could answer here.
    return gcloudCommand({QStringLiteral("auth"), QStringLiteral("revoke"), QStringLiteral("--quiet")}, 120s);
}

// The tool's JSON is passed on unparsed, as in the other Google Cloud lists below. The AWS and
// Azure lists are reduced to common resources in this program instead.
HelperReply gcloudProjects(const QJsonObject &)
{
    return gcloudCommand({QStringLiteral("projects"), QStringLiteral("list"), QStringLiteral("--format=json")}, 120s);
}

HelperReply gcloudSelectProject(const QJsonObject &body)
{
    // Project identifiers (also the older domain-scoped ones): never an option.
    static const QRegularExpression projectID(QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z0-9.:-]{0,99}")));
    // The identifier becomes a bare argument, so the pattern is what keeps it from being read as
    // an option: "my-app-42" passes, while "-x" and an empty text already fail at the first
    // character. The length limit is 1 + 99 = 100 characters, and the anchoring also refuses a
    // trailing newline.
    const QString id = HelperBody::textOr(body, "projectID");
    if (!projectID.match(id).hasMatch())
        return Tools::missingToolReply(QStringLiteral("The Google Cloud project identifier is not valid."));
    return gcloudCommand({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("project"), id}, 60s);
}

HelperReply gcloudRunServices(const QJsonObject &)
{
    return gcloudCommand({QStringLiteral("run"), QStringLiteral("services"), QStringLiteral("list"), QStringLiteral("--format=json")},
                         120s);
}

HelperReply gcloudComputeInstances(const QJsonObject &)
{
    return gcloudCommand({QStringLiteral("compute"), QStringLiteral("instances"), QStringLiteral("list"),
                          QStringLiteral("--format=json")},
                         120s);
}

HelperReply gcloudSQLInstances(const QJsonObject &)
{
    return gcloudCommand({QStringLiteral("sql"), QStringLiteral("instances"), QStringLiteral("list"), QStringLiteral("--format=json")},
                         120s);
}

// ---- AWS ------------------------------------------------------------------

namespace {

// Gathers profile names from the section headers of both files, each name once and in order of
// first appearance. A file that cannot be opened adds nothing, so the result may be empty.
QStringList awsProfilesFromFiles(const QProcessEnvironment &environment)
{
    const QString home = environment.value(QStringLiteral("HOME"), QDir::homePath());
    // A path set in the environment replaces the default location completely; an empty variable
    // counts as not set.
    const auto fileOf = [&](const char *variable, const char *name) {
        const QString set = environment.value(QString::fromLatin1(variable));
        return set.isEmpty() ? home + QStringLiteral("/.aws/") + QLatin1String(name) : set;
    };
    QStringList profiles;
    const auto read = [&profiles](const QString &path, bool config) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        // Matches a header at the start of a line, with optional spaces: "[ profile dev ]"
        // captures "profile dev". Settings such as "region = x" and headers behind a comment sign
        // do not match.
        static const QRegularExpression section(QStringLiteral("^\\s*\\[\\s*([^\\]]+?)\\s*\\]"));
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            const auto match = section.match(line);
            if (!match.hasMatch())
                continue;
            QString name = match.captured(1);
            // The config file names "default" plainly and every other profile
            // "profile NAME"; its other sections (sso-session, services) are not profiles.
            if (config && name != QLatin1String("default")) {
                if (!name.startsWith(QLatin1String("profile ")))
                    continue;
                // "profile " is 8 characters long, so "profile dev" becomes "dev".
                name = name.mid(8).trimmed();
            }
            if (!name.isEmpty() && !profiles.contains(name))
                profiles.append(name);
        }
    };
    read(fileOf("AWS_CONFIG_FILE", "config"), true);
    // The credentials file uses plain names for all its sections, so nothing is stripped or
    // filtered. A "[dev]" here adds nothing if the config file already gave "dev".
    read(fileOf("AWS_SHARED_CREDENTIALS_FILE", "credentials"), false);
    return profiles;
}

// Recognizes a network problem by the CLI's English messages, because `awsStatus` needs to tell it
// from missing credentials. A message worded otherwise counts as a credentials problem there.
bool isUnreachableEndpoint(const QString &output)
{
    for (const char *words : {"Could not connect to the endpoint URL", "Connect timeout on endpoint URL", "Failed to connect to proxy URL"})
        if (output.contains(QLatin1String(words)))
            return true;
    return false;
}

} // namespace

HelperReply awsStatus(const QJsonObject &body)
{
    const QString aws = Tools::find(QStringLiteral("aws"));
    AWSStatus reply;
    reply.ok = true;
    if (aws.isEmpty()) {
        reply.message = awsMissing;
        return HelperReply::of(reply);
    }
    const QMap<QString, QString> variables = awsVariables(body);
    reply.installed = true;
    // Both streams are joined so that the version is found whichever one the tool prints it to. In
    // the example below the first word is "aws-cli/2.15.0", and dropping its 8-character prefix
    // leaves "2.15.0".
    if (auto version = runTool(aws, {QStringLiteral("--version")}, 10s); version && version->exitCode == 0) {
        // "aws-cli/2.15.0 Python/3.11.6 Linux/6.1.0 exe/x86_64.debian.12"
        const QString first = (version->stdoutText + version->stderrText).trimmed().section(QLatin1Char(' '), 0, 0);
        reply.version = unlessEmpty(first.startsWith(QLatin1String("aws-cli/")) ? first.mid(8) : first);
    }
    // A reference into the reply: what is appended or assigned below is already part of every
    // reply sent from here on, including the failure ones.
    QList<QString> &profiles = reply.profiles;
    if (auto listed = runTool(aws, {QStringLiteral("configure"), QStringLiteral("list-profiles")}, 10s); listed && listed->exitCode == 0) {
        for (const QString &line : listed->stdoutText.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.trimmed().isEmpty())
                profiles.append(line.trimmed());
    } else {
        // The first major version of the CLI has no "list-profiles": its own files say the same.
        profiles = awsProfilesFromFiles(QProcessEnvironment::systemEnvironment());
    }
    // The request's profile comes first, then the helper's own environment, then "default" if such
    // a profile exists. If none applies, the field is left out.
    QString profile = variables.value(QStringLiteral("AWS_PROFILE"));
    if (profile.isEmpty())
        profile = qEnvironmentVariable("AWS_PROFILE");
    if (profile.isEmpty() && profiles.contains(QStringLiteral("default")))
        profile = QStringLiteral("default");
    reply.activeProfile = unlessEmpty(profile);
    QString region = variables.value(QStringLiteral("AWS_REGION"));
    // Only asked when the request names no region. The variables go along so that the CLI looks in
    // the requested profile and not in its default one.
    if (region.isEmpty())
        if (auto configured = runTool(aws, {QStringLiteral("configure"), QStringLiteral("get"), QStringLiteral("region")}, 10s, variables);
            configured && configured->exitCode == 0)
            region = configured->stdoutText.trimmed();
    reply.region = unlessEmpty(region);

    // This call shows whether the credentials work, as it makes AWS name the caller. It gets more
    // time than the local queries above because it goes over the network.
    auto identity = runTool(aws, {QStringLiteral("sts"), QStringLiteral("get-caller-identity"), QStringLiteral("--output"), QStringLiteral("json")},
                            30s, variables);
    // Unlike in `gcloudStatus`, the failure carries everything gathered so far: version, profiles,
    // active profile and region.
    if (!identity)
        return HelperReply::failure(identity.error(), reply.toJson());
    // This test has to come before the general one for a nonzero exit code, which would otherwise
    // report an unreachable network as signed out.
    if (identity->exitCode != 0 && isUnreachableEndpoint(identity->stdoutText + identity->stderrText)) {
        // Offline is not signed out: the profile stays and the reason is the CLI's.
        reply.ok = false;
        reply.message = Tools::failureText(*identity, QStringLiteral("AWS could not be reached."));
        return HelperReply::of(reply);
    }
    if (identity->exitCode != 0) {
        // No credentials, or expired ones: signed out, not a failure.
        reply.message = Tools::failureText(*identity, QStringLiteral("AWS CLI has no usable credentials for this profile."));
        return HelperReply::of(reply);
    }
    const QJsonObject caller = Tools::jsonOutput(*identity).object();
    reply.accountID = unlessEmpty(text(caller.value(QStringLiteral("Account"))));
    reply.principalARN = unlessEmpty(text(caller.value(QStringLiteral("Arn"))));
    return HelperReply::of(reply);
}

// EC2 groups instances into reservations, so two nested loops flatten them into one list. The
// display name comes from the tag with the key "Name"; an instance without it is shown under its
// identifier.
HelperReply awsEC2Instances(const QJsonObject &body)
{
    return awsResources(body, {QStringLiteral("ec2"), QStringLiteral("describe-instances")}, [](const QJsonObject &output) {
        QList<CloudResource> resources;
        for (const QJsonValue &reservation : output.value(QStringLiteral("Reservations")).toArray())
            for (const QJsonValue &value : reservation.toObject().value(QStringLiteral("Instances")).toArray()) {
                const QJsonObject instance = value.toObject();
                const QString id = text(instance.value(QStringLiteral("InstanceId")));
                QString name;
                for (const QJsonValue &tag : instance.value(QStringLiteral("Tags")).toArray())
                    if (text(tag.toObject().value(QStringLiteral("Key"))) == QLatin1String("Name"))
                        name = text(tag.toObject().value(QStringLiteral("Value")));
                const QString state = text(instance.value(QStringLiteral("State")).toObject().value(QStringLiteral("Name")));
                const QString zone = text(instance.value(QStringLiteral("Placement")).toObject().value(QStringLiteral("AvailabilityZone")));
                // Type, zone and public address make up the detail line, and a stopped instance
                // without a public address just has a shorter one. Only the exact state "running"
                // counts as healthy, so "pending" does not.
                resources.append(resource(id, name,
                                          detailOf({text(instance.value(QStringLiteral("InstanceType"))), zone,
                                                    text(instance.value(QStringLiteral("PublicIpAddress")))}),
                                          state, state == QLatin1String("running")));
            }
        return resources;
    });
}

HelperReply awsAppRunnerServices(const QJsonObject &body)
{
    return awsResources(body, {QStringLiteral("apprunner"), QStringLiteral("list-services")}, [](const QJsonObject &output) {
        QList<CloudResource> resources;
        for (const QJsonValue &value : output.value(QStringLiteral("ServiceSummaryList")).toArray()) {
            const QJsonObject service = value.toObject();
            // App Runner writes its states in capitals and the comparison is exact, so the
            // lowercase "running" used for EC2 would not match here.
            const QString state = text(service.value(QStringLiteral("Status")));
            resources.append(resource(text(service.value(QStringLiteral("ServiceArn"))), text(service.value(QStringLiteral("ServiceName"))),
                                      text(service.value(QStringLiteral("ServiceUrl"))), state, state == QLatin1String("RUNNING")));
        }
        return resources;
    });
}

HelperReply awsRDSInstances(const QJsonObject &body)
{
    return awsResources(body, {QStringLiteral("rds"), QStringLiteral("describe-db-instances")}, [](const QJsonObject &output) {
        QList<CloudResource> resources;
        for (const QJsonValue &value : output.value(QStringLiteral("DBInstances")).toArray()) {
            const QJsonObject instance = value.toObject();
            const QString state = text(instance.value(QStringLiteral("DBInstanceStatus")));
            // `detailOf` drops a missing part, and its separator is then replaced by a space so
            // that engine and version read as one item: "postgres" and "15.4" give "postgres
            // 15.4", and the full line becomes "postgres 15.4 · db.t3.micro".
            const QString engine = detailOf({text(instance.value(QStringLiteral("Engine"))),
                                             text(instance.value(QStringLiteral("EngineVersion")))})
                                       .replace(QStringLiteral(" · "), QStringLiteral(" "));
            QString id = text(instance.value(QStringLiteral("DBInstanceArn")));
            const QString name = text(instance.value(QStringLiteral("DBInstanceIdentifier")));
            // Falls back to the instance's name so that the entry still has an identifier to be
            // addressed by.
            if (id.isEmpty())
                id = name;
            resources.append(resource(id, name, detailOf({engine, text(instance.value(QStringLiteral("DBInstanceClass")))}), state,
                                      state == QLatin1String("available")));
        }
        return resources;
    });
}

// ---- Azure ----------------------------------------------------------------

HelperReply azureStatus(const QJsonObject &)
{
    const QString az = Tools::find(QStringLiteral("az"));
    AzureStatus reply;
    reply.ok = true;
    if (az.isEmpty()) {
        reply.message = azureMissing;
        return HelperReply::of(reply);
    }
    reply.installed = true;
    if (auto version = runTool(az, {QStringLiteral("version"), QStringLiteral("--output"), QStringLiteral("json")}, 25s);
        version && version->exitCode == 0)
        reply.version = unlessEmpty(text(Tools::jsonOutput(*version).object().value(QStringLiteral("azure-cli"))));
    auto accounts = runTool(az, {QStringLiteral("account"), QStringLiteral("list"), QStringLiteral("--output"), QStringLiteral("json")}, 30s);
    if (!accounts) {
        // As for Google Cloud, a tool that cannot be run is reported with a fresh status that says
        // only that it is installed.
        AzureStatus failed;
        failed.installed = true;
        return HelperReply::failure(accounts.error(), failed.toJson());
    }
    QList<AzureSubscription> &subscriptions = reply.subscriptions;
    const QJsonDocument document = Tools::jsonOutput(*accounts);
    // Output that is not a list gives an empty array, so the loop does nothing and the check after
    // it supplies the message.
    for (const QJsonValue &value : document.array()) {
        const QJsonObject account = value.toObject();
        const QString id = text(account.value(QStringLiteral("id")));
        if (id.isEmpty())
            continue;
        const bool isDefault = account.value(QStringLiteral("isDefault")).toBool();
        subscriptions.append(AzureSubscription{id, text(account.value(QStringLiteral("name"))),
                                               text(account.value(QStringLiteral("state"))), isDefault});
        // The active subscription and the signed-in user are both taken from the entry marked as
        // default. If no entry is marked, these fields stay unset even though the subscriptions
        // are listed.
        if (isDefault) {
            reply.activeSubscriptionID = unlessEmpty(id);
            reply.activeSubscriptionName = unlessEmpty(text(account.value(QStringLiteral("name"))));
            reply.signedInUser = unlessEmpty(text(account.value(QStringLiteral("user")).toObject().value(QStringLiteral("name"))));
        }
    }
    // `ok` stays true in both cases and only the message differs. A failed or unreadable listing
    // is tested first, since it usually leaves the list empty too and would otherwise be shown as
    // a request to sign in.
    if (accounts->exitCode != 0 || !document.isArray())
        reply.message = Tools::failureText(*accounts, QStringLiteral("Azure CLI could not list the subscriptions."));
    else if (subscriptions.isEmpty())
        reply.message = QStringLiteral("Sign in to Azure to see your subscriptions and resources.");
    return HelperReply::of(reply);
}

HelperReply azureLogin(const QJsonObject &)
{
    // The ten minutes leave the user time to finish in the browser. With the output set to "none",
    // the tool does not print the subscription list after a sign-in; `azureStatus` fetches it.
    return azureCommand({QStringLiteral("login"), QStringLiteral("--output"), QStringLiteral("none")}, 600s);
}

HelperReply azureLogout(const QJsonObject &)
{
    return azureCommand({QStringLiteral("logout")}, 60s);
}

HelperReply azureSelectSubscription(const QJsonObject &body)
{
    // Subscriptions are chosen by their identifier, a GUID: never an option.
    static const QRegularExpression guid(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    // The pattern demands the full form of 8-4-4-4-12 hexadecimal digits, 36 characters with the
    // hyphens. A subscription's display name is refused, although the CLI itself would take one.
    const QString id = HelperBody::textOr(body, "subscriptionID");
    if (!guid.match(id).hasMatch())
        return Tools::missingToolReply(QStringLiteral("The Azure subscription identifier is not valid."));
    return azureCommand({QStringLiteral("account"), QStringLiteral("set"), QStringLiteral("--subscription"), id}, 60s);
}

HelperReply azureVirtualMachines(const QJsonObject &)
{
    // `--show-details` is what makes the CLI include the power state; the plain list lacks it.
    return azureResources({QStringLiteral("vm"), QStringLiteral("list"), QStringLiteral("--show-details")}, [](const QJsonObject &vm) {
        const QString power = text(vm.value(QStringLiteral("powerState")));
        return resource(text(vm.value(QStringLiteral("id"))), text(vm.value(QStringLiteral("name"))),
                        detailOf({text(vm.value(QStringLiteral("hardwareProfile")).toObject().value(QStringLiteral("vmSize"))),
                                  text(vm.value(QStringLiteral("location"))), text(vm.value(QStringLiteral("resourceGroup")))}),
                        power.isEmpty() ? text(vm.value(QStringLiteral("provisioningState"))) : power,
                        power == QLatin1String("VM running"));
    });
}

HelperReply azureContainerApps(const QJsonObject &)
{
    return azureResources({QStringLiteral("containerapp"), QStringLiteral("list")}, [](const QJsonObject &app) {
        const QJsonObject properties = app.value(QStringLiteral("properties")).toObject();
        const QString provisioning = text(properties.value(QStringLiteral("provisioningState")));
        const QString running = text(properties.value(QStringLiteral("runningStatus")));
        // An app without ingress has no such object; the chain then ends in an empty text, which
        // `detailOf` leaves out.
        const QString fqdn = text(properties.value(QStringLiteral("configuration")).toObject().value(QStringLiteral("ingress")).toObject().value(QStringLiteral("fqdn")));
        // Healthy means provisioned and not known to be stopped. "Succeeded" with no running
        // status is healthy and shown as "Succeeded", while "Succeeded" with "Stopped" in any
        // letter case is not healthy and shown with that running status.
        return resource(text(app.value(QStringLiteral("id"))), text(app.value(QStringLiteral("name"))),
                        detailOf({fqdn, text(app.value(QStringLiteral("location")))}), running.isEmpty() ? provisioning : running,
                        provisioning == QLatin1String("Succeeded") && running.compare(QLatin1String("Stopped"), Qt::CaseInsensitive) != 0);
    });
}

HelperReply azureSQLServers(const QJsonObject &)
{
    return azureResources({QStringLiteral("sql"), QStringLiteral("server"), QStringLiteral("list")}, [](const QJsonObject &server) {
        // The state serves as both the displayed text and the health test, so a server that
        // reports none has an empty state and is not healthy.
        const QString state = text(server.value(QStringLiteral("state")));
        return resource(text(server.value(QStringLiteral("id"))), text(server.value(QStringLiteral("name"))),
                        detailOf({text(server.value(QStringLiteral("fullyQualifiedDomainName"))), text(server.value(QStringLiteral("location")))}),
                        state, state == QLatin1String("Ready"));
    });
}

} // namespace HelperCloudService
