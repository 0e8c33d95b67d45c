/*
 * Binds two time-outs and a context object, created on the constructing thread, into a shared
 * session that gives each request it makes the same limits and redirect rule.
 */
#include "QuelboAssistantSession.h"

#include <QObject>

QuelboAssistantSession::QuelboAssistantSession(Configuration configuration)
    : configuration_(configuration), context_(new QObject)
{
}

QuelboAssistantSession::~QuelboAssistantSession()
{
    // The last owner may be on another thread.
    context_->deleteLater();
}

QuelboHttpRequest QuelboAssistantSession::request(const QUrl &url) const
{
    QuelboHttpRequest request;
    request.url = url;
    // The default of 1800 s becomes 1800000 ms, well within an int.
    request.timeoutMs = int(configuration_.resourceTimeout.count());
    request.idleTimeoutMs = int(configuration_.requestTimeout.count());
    request.followSameOriginRedirects = true;
    return request;
}

QuelboAssistantSessionPtr makeQuelboAssistantSession(QuelboAssistantSessionConfiguration configuration)
{
    return std::make_shared<QuelboAssistantSession>(configuration);
}
