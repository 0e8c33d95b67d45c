#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include "libs/utilities/QuelboJson.h"

#include <QThreadPool>

QuelboHelperClient &QuelboHelperClient::shared()
{
    // Created once, even when first asked from several threads; never destroyed.
    static QuelboHelperClient *client = new QuelboHelperClient();
    return *client;
}

QuelboHelperClient::QuelboHelperClient()
    : QuelboHelperClient(std::make_shared<QuelboHelperSocketTransport>())
{
}

QuelboHelperClient::QuelboHelperClient(std::shared_ptr<QuelboHelperSocketTransport> transport)
    : baseURL_(QStringLiteral("x-quelbo-helper://service")), transport_(std::move(transport))
{
}

QThreadPool *QuelboHelperClient::requestPool()
{
    // Requests mostly wait on the Helper, so many may wait at once.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool();
        p->setMaxThreadCount(64);
        p->setExpiryTimeout(30000);
        return p;
    }();
    return pool;
}

QuelboHelperRequest QuelboHelperClient::makeRequest(const QString &path, const QString &method,
                                                            double timeout) const
{
    QuelboHelperRequest request;
    QUrl url = baseURL_;
    url.setPath(QLatin1Char('/') + path);
    request.url = url;
    request.method = method;
    request.timeoutInterval = timeout;
    return request;
}

QuelboHelperRequest QuelboHelperClient::makeJsonRequest(const QString &path, const QString &method,
                                                                const QJsonObject &body, double timeout) const
{
    QuelboHelperRequest request = makeRequest(path, method, timeout);
    request.setValue(QStringLiteral("application/json"), QStringLiteral("Content-Type"));
    request.body = QuelboJson::encode(body);
    return request;
}

QuelboHelperTransportResult QuelboHelperClient::send(const QuelboHelperRequest &request) const
{
    return transport_->data(request);
}

QuelboHelperClient::Result<void> QuelboHelperClient::requireHelperVersion(const QString &minimum) const
{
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
    std::lock_guard guard(runLock_);
    return stoppedRunIDs_;
}

void QuelboHelperClient::markRunStopped(const QString &requestID)
{
    std::lock_guard guard(runLock_);
    stoppedRunIDs_.insert(requestID);
}

bool QuelboHelperClient::takeStoppedRun(const QString &requestID)
{
    std::lock_guard guard(runLock_);
    return stoppedRunIDs_.remove(requestID);
}
