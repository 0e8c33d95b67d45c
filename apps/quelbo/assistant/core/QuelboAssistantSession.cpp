#include "QuelboAssistantSession.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace {

// Cookies are neither sent nor kept.
class QuelboNoCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

} // namespace

QuelboAssistantSession::QuelboAssistantSession(Configuration configuration)
    : configuration_(configuration), manager_(new QNetworkAccessManager)
{
    manager_->setCookieJar(new QuelboNoCookieJar(manager_));
    // An API key travels in a header: a redirect never takes it to another origin.
    manager_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

QuelboAssistantSession::~QuelboAssistantSession()
{
    manager_->deleteLater();
}

QNetworkRequest QuelboAssistantSession::request(const QUrl &url) const
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}

QuelboAssistantSessionPtr makeQuelboAssistantSession(QuelboAssistantSessionConfiguration configuration)
{
    return std::make_shared<QuelboAssistantSession>(configuration);
}
