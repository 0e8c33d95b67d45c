#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include "libs/utilities/QuelboJson.h"

#include <QThreadPool>

QuelboExternalHelperClient &QuelboExternalHelperClient::shared()
{
    // Created once, even when first asked from several threads; never destroyed.
    static QuelboExternalHelperClient *client = new QuelboExternalHelperClient();
    return *client;
}

QuelboExternalHelperClient::QuelboExternalHelperClient()
    : QuelboExternalHelperClient(std::make_shared<QuelboHelperXPCTransport>())
{
}

QuelboExternalHelperClient::QuelboExternalHelperClient(std::shared_ptr<QuelboHelperXPCTransport> transport)
    : baseURL_(QStringLiteral("x-quelbo-helper://service")), transport_(std::move(transport))
{
}

QThreadPool *QuelboExternalHelperClient::requestPool()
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

QuelboHelperRequest QuelboExternalHelperClient::makeRequest(const QString &path, const QString &method,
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

QuelboHelperRequest QuelboExternalHelperClient::makeJsonRequest(const QString &path, const QString &method,
                                                                const QJsonObject &body, double timeout) const
{
    QuelboHelperRequest request = makeRequest(path, method, timeout);
    request.setValue(QStringLiteral("application/json"), QStringLiteral("Content-Type"));
    request.body = QuelboJson::encode(body);
    return request;
}

QuelboHelperTransportResult QuelboExternalHelperClient::send(const QuelboHelperRequest &request) const
{
    return transport_->data(request);
}

QuelboExternalHelperClient::Result<void> QuelboExternalHelperClient::requireHelperVersion(const QString &minimum) const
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

std::optional<QString> QuelboExternalHelperClient::activeRunID() const
{
    std::lock_guard guard(runLock_);
    return activeRunID_;
}

void QuelboExternalHelperClient::setActiveRunID(std::optional<QString> id)
{
    std::lock_guard guard(runLock_);
    activeRunID_ = std::move(id);
}

std::optional<QString> QuelboExternalHelperClient::activeRunStreamID() const
{
    std::lock_guard guard(runLock_);
    return activeRunStreamID_;
}

void QuelboExternalHelperClient::setActiveRunStreamID(std::optional<QString> id)
{
    std::lock_guard guard(runLock_);
    activeRunStreamID_ = std::move(id);
}

QSet<QString> QuelboExternalHelperClient::stoppedRunIDs() const
{
    std::lock_guard guard(runLock_);
    return stoppedRunIDs_;
}

void QuelboExternalHelperClient::markRunStopped(const QString &requestID)
{
    std::lock_guard guard(runLock_);
    stoppedRunIDs_.insert(requestID);
}

bool QuelboExternalHelperClient::takeStoppedRun(const QString &requestID)
{
    std::lock_guard guard(runLock_);
    return stoppedRunIDs_.remove(requestID);
}
