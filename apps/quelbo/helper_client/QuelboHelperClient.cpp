/*
 * Builds the Helper requests, sends them over one shared transport and holds the state that the
 * request families have in common. A JSON request passes through makeJsonRequest, which adds the
 * project's chosen interpreter before encoding, and then through send, which blocks until the
 * transport returns. Two independent mutexes guard the shared state, one for the interpreter
 * choices and one for the run IDs; no method here holds either while it sends, so a slow Helper
 * does not block the bookkeeping.
 */
#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include "apps/quelbo/helper_client/QuelboHelperAccountClient.h"
#include "apps/quelbo/helper_client/QuelboHelperCloudClient.h"
#include "apps/quelbo/helper_client/QuelboHelperDebugClient.h"
#include "apps/quelbo/helper_client/QuelboHelperDockerClient.h"
#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "apps/quelbo/helper_client/QuelboHelperGitClient.h"
#include "apps/quelbo/helper_client/QuelboHelperLanguageClient.h"
#include "apps/quelbo/helper_client/QuelboHelperMaintenanceClient.h"
#include "apps/quelbo/helper_client/QuelboHelperPackageClient.h"
#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"
#include "apps/quelbo/helper_client/QuelboHelperTerminalClient.h"
#include "libs/utilities/QuelboJson.h"

#include <QDir>
#include <QThreadPool>

QuelboHelperClient::QuelboHelperClient()
    : QuelboHelperClient(std::make_shared<QuelboHelperSocketTransport>())
{
}

// Members are initialised in the order the header declares them, so the transport and the guarded
// state exist before a family receives *this. The pool comes last, so a family's constructor must
// not use it.
QuelboHelperClient::QuelboHelperClient(std::shared_ptr<QuelboHelperSocketTransport> transport)
    : baseURL_(QStringLiteral("x-quelbo-helper://service"))
    , transport_(std::move(transport))
    , git_(std::make_unique<QuelboHelperGitClient>(*this))
    , terminals_(std::make_unique<QuelboHelperTerminalClient>(*this))
    , debug_(std::make_unique<QuelboHelperDebugClient>(*this))
    , environment_(std::make_unique<QuelboHelperEnvironmentClient>(*this))
    , packages_(std::make_unique<QuelboHelperPackageClient>(*this))
    , docker_(std::make_unique<QuelboHelperDockerClient>(*this))
    , clouds_(std::make_unique<QuelboHelperCloudClient>(*this))
    , accounts_(std::make_unique<QuelboHelperAccountClient>(*this))
    , language_(std::make_unique<QuelboHelperLanguageClient>(*this))
    , maintenance_(std::make_unique<QuelboHelperMaintenanceClient>(*this))
    , runs_(std::make_unique<QuelboHelperRunClient>(*this))
    , requestPool_(std::make_unique<QThreadPool>())
{
    // Requests mostly wait on the Helper, so many may wait at once.
    requestPool_->setMaxThreadCount(64);
    // In milliseconds: a pool thread that stays idle for 30 seconds ends, so a burst of requests
    // does not keep its threads for good.
    requestPool_->setExpiryTimeout(30000);
}

// Defined here because the unique_ptr members need the complete family types to delete them, and
// the header only forward-declares those.
QuelboHelperClient::~QuelboHelperClient() = default;

QuelboHelperRequest QuelboHelperClient::makeRequest(const QString &path, const QString &method,
                                                    double timeout) const
{
    QuelboHelperRequest request;
    QUrl url = baseURL_;
    // The path is given without a leading slash: "v1/status" becomes "/v1/status". A URL with a
    // host needs that slash for its path to be valid.
    url.setPath(QLatin1Char('/') + path);
    request.url = url;
    request.method = method;
    request.timeoutInterval = timeout;
    return request;
}

void QuelboHelperClient::setProjectInterpreter(const QString &projectPath,
                                               const std::optional<QuelboHelperWire::InterpreterChoice> &choice)
{
    // Cleaning makes spellings of one path share an entry: "/work/app/" and "/work/./app" both
    // become "/work/app". It works on the text alone, so a symbolic link keeps an entry of its
    // own. The lookup must clean its path the same way.
    const QString key = QDir::cleanPath(projectPath);
    std::lock_guard guard(interpretersLock_);
    if (choice)
        projectInterpreters_.insert(key, *choice);
    else
        projectInterpreters_.remove(key);
}

std::optional<QuelboHelperWire::InterpreterChoice> QuelboHelperClient::projectInterpreter(const QString &projectPath) const
{
    std::lock_guard guard(interpretersLock_);
    const auto it = projectInterpreters_.constFind(QDir::cleanPath(projectPath));
    return it == projectInterpreters_.cend() ? std::nullopt : std::optional(*it);
}

QJsonObject QuelboHelperClient::withProjectInterpreter(const QJsonObject &body) const
{
    const QJsonValue project = body.value(QStringLiteral("projectPath"));
    // An interpreterMode already in the body wins over the stored choice, and a body without a
    // non-empty projectPath string goes out unchanged.
    if (!project.isString() || project.toString().isEmpty() || body.contains(QStringLiteral("interpreterMode")))
        return body;
    const auto choice = projectInterpreter(project.toString());
    if (!choice)
        return body;
    QJsonObject carried = body;
    choice->insertInto(carried);
    return carried;
}

QuelboHelperRequest QuelboHelperClient::makeJsonRequest(const QString &path, const QString &method,
                                                        const QJsonObject &body, double timeout) const
{
    QuelboHelperRequest request = makeRequest(path, method, timeout);
    request.setValue(QStringLiteral("application/json"), QStringLiteral("Content-Type"));
    request.body = QuelboJson::encode(withProjectInterpreter(body));
    return request;
}

QuelboHelperTransportResult QuelboHelperClient::send(const QuelboHelperRequest &request) const
{
    return transport_->data(request);
}

std::function<void()> QuelboHelperClient::detachedPost(const QString &path, const QJsonObject &body, double timeout,
                                                       std::function<void(const QuelboHelperTransportResult &)> onReply) const
{
    // Captures the shared transport and the finished request but not this, which lets the task
    // outlive the client. The project's interpreter is therefore fixed when the task is made; a
    // choice changed before it runs has no effect on it.
    return [transport = transport_, request = makeJsonRequest(path, QStringLiteral("POST"), body, timeout),
            onReply = std::move(onReply)] {
        const auto reply = transport->data(request);
        if (onReply)
            onReply(reply);
    };
}

std::optional<QuelboHelperClient::HelperStatus> QuelboHelperClient::status() const
{
    // The probe: every failure looks the same to callers, no status at all.
    const auto reply = send(makeRequest(QStringLiteral("v1/status"), QString(), 3));
    if (!reply || reply->response.statusCode != 200)
        return std::nullopt;
    auto decoded = QuelboJson::decode<HelperStatus>(reply->body);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

QuelboHelperClient::Result<void> QuelboHelperClient::requireHelperVersion(const QString &minimum) const
{
    // Asks the Helper anew on each call, since no version is kept, so a check can take as long as
    // the 3-second status probe. A version equal to the minimum passes.
    const auto current = status();
    if (!current || !current->isConnected())
        return std::unexpected(Error::unavailable());
    if (!current->version)
        return std::unexpected(Error::updateRequired());
    if (quelboCompareNumericStrings(*current->version, minimum) < 0)
        return std::unexpected(Error::updateRequired());
    return {};
}

std::optional<QString> QuelboHelperClient::activeRunID() const
{
    std::lock_guard guard(runLock_);
    return activeRunID_;
}

void QuelboHelperClient::setActiveRunID(std::optional<QString> id)
{
    std::lock_guard guard(runLock_);
    activeRunID_ = std::move(id);
}

std::optional<QString> QuelboHelperClient::activeRunStreamID() const
{
    std::lock_guard guard(runLock_);
    return activeRunStreamID_;
}

void QuelboHelperClient::setActiveRunStreamID(std::optional<QString> id)
{
    std::lock_guard guard(runLock_);
    activeRunStreamID_ = std::move(id);
}

QSet<QString> QuelboHelperClient::stoppedRunIDs() const
{
    // Gives a copy taken under the lock; later stops do not show up in it.
    std::lock_guard guard(runLock_);
    return stoppedRunIDs_;
}

std::optional<QString> QuelboHelperClient::markActiveRunStopped()
{
    // Reading the ID and marking it share one lock, so no other run can become active in between
    // and the returned ID is the one marked. The run stays active here; with none active, nothing
    // is marked and the result is empty.
    std::lock_guard guard(runLock_);
    if (activeRunID_)
        stoppedRunIDs_.insert(*activeRunID_);
    return activeRunID_;
}

void QuelboHelperClient::markRunStopped(const QString &requestID)
{
    std::lock_guard guard(runLock_);
    stoppedRunIDs_.insert(requestID);
}

bool QuelboHelperClient::takeStoppedRun(const QString &requestID)
{
    std::lock_guard guard(runLock_);
    // The mark is used up by the first call: after markRunStopped("r1"), the first take of "r1"
    // gives true and a second gives false.
    return stoppedRunIDs_.remove(requestID);
}

void QuelboHelperClient::clearActiveRunIfEquals(const QString &requestID)
{
    std::lock_guard guard(runLock_);
    // A run that ends late must not clear its successor: if "r2" is already active when "r1"
    // finishes, the IDs differ and "r2" stays. An empty ID matches nothing.
    if (activeRunID_ == requestID)
        activeRunID_.reset();
}

void QuelboHelperClient::clearActiveRunStreamIfEquals(const QString &runID)
{
    // The stream ID is compared and cleared separately from the active run ID, so clearing one
    // leaves the other as it was.
    std::lock_guard guard(runLock_);
    if (activeRunStreamID_ == runID)
        activeRunStreamID_.reset();
}
