#include "apps/quelbo/helper_client/QuelboHelperClient.h"

#include "libs/utilities/QuelboJson.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>

#ifndef QUELBO_HELPER_RELEASE_HOST
#define QUELBO_HELPER_RELEASE_HOST "storage.googleapis.com"
#endif

namespace {

const QString releaseFolder = QStringLiteral("/quelbo-helper-releases/releases/");

bool isLoopbackHost(const QString &host)
{
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isSha256Text(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (QChar c : text) {
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                         || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!hex)
            return false;
    }
    return true;
}

} // namespace

QUrl QuelboHelperClient::stableReleaseFeedURL()
{
    static const QUrl url = [] {
        QUrl u;
        u.setScheme(QStringLiteral("https"));
        u.setHost(QStringLiteral(QUELBO_HELPER_RELEASE_HOST));
        u.setPath(QStringLiteral("/quelbo-helper-releases/channels/stable.json"));
        return u;
    }();
    return url;
}

bool QuelboHelperClient::isAcceptableRelease(const HelperRelease &release, const QUrl &feedURL)
{
    const QUrl &download = release.downloadURL;
    // A path that climbs out of the release folder ("releases/../x") does not count as inside it.
    const bool staysInFolder = download.adjusted(QUrl::NormalizePathSegments).path() == download.path();
    return release.schemaVersion == 1 && isSha256Text(release.sha256) && release.channel == QLatin1String("stable")
           && release.size > 0 && download.scheme() == QLatin1String("https") && !download.host().isEmpty()
           && download.host() == feedURL.host() && download.path().startsWith(releaseFolder) && staysInFolder;
}

QFuture<std::optional<QuelboHelperClient::HelperRelease>>
QuelboHelperClient::latestRelease(const QUrl &feedURL)
{
    auto promise = std::make_shared<QPromise<std::optional<HelperRelease>>>();
    QFuture<std::optional<HelperRelease>> future = promise->future();
    promise->start();
    auto finish = [promise](std::optional<HelperRelease> release) {
        promise->addResult(std::move(release));
        promise->finish();
    };

    // The feed is only read over https; plain http only from this machine.
    const bool secure = feedURL.scheme() == QLatin1String("https")
                        || (feedURL.scheme() == QLatin1String("http") && isLoopbackHost(feedURL.host()));
    QCoreApplication *application = QCoreApplication::instance();
    if (!secure || !application) {
        finish(std::nullopt);
        return future;
    }

    // The network stack lives on the application's thread.
    QMetaObject::invokeMethod(application, [feedURL, finish] {
        auto *manager = new QNetworkAccessManager();
        QNetworkRequest request(feedURL);
        request.setTransferTimeout(3000);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        QNetworkReply *reply = manager->get(request);
        QObject::connect(reply, &QNetworkReply::finished, manager, [reply, manager, feedURL, finish] {
            std::optional<HelperRelease> accepted;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() == QNetworkReply::NoError && status == 200) {
                auto release = QuelboJson::decode<HelperRelease>(reply->readAll());
                if (release && isAcceptableRelease(*release, feedURL))
                    accepted = std::move(*release);
            }
            reply->deleteLater();
            manager->deleteLater();
            finish(std::move(accepted));
        });
    });
    return future;
}
