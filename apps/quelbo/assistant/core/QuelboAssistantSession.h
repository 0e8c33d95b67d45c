#pragma once

#include <QNetworkRequest>
#include <QUrl>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

struct QuelboAssistantSessionConfiguration {
    std::chrono::milliseconds requestTimeout{std::chrono::seconds(60)};
    std::chrono::milliseconds resourceTimeout{std::chrono::seconds(1800)};
};

// The HTTP client object of one provider: nothing stored on disk, local
// cache ignored, no cookies. A transfer fails when no data has arrived for
// the request time-out and when it has run for the resource time-out; both
// fail as time-outs (never as a stop the user asked for). Used on the thread
// that made it.
class QuelboAssistantSession {
public:
    using Configuration = QuelboAssistantSessionConfiguration;

    explicit QuelboAssistantSession(Configuration configuration = Configuration());
    ~QuelboAssistantSession();
    QuelboAssistantSession(const QuelboAssistantSession &) = delete;
    QuelboAssistantSession &operator=(const QuelboAssistantSession &) = delete;

    const Configuration &configuration() const { return configuration_; }
    QNetworkAccessManager *manager() const { return manager_; }

    // A request for `url` with the session's cache, cookie and redirect rules.
    QNetworkRequest request(const QUrl &url) const;

private:
    Configuration configuration_;
    QNetworkAccessManager *manager_;
};

using QuelboAssistantSessionPtr = std::shared_ptr<QuelboAssistantSession>;

QuelboAssistantSessionPtr makeQuelboAssistantSession(QuelboAssistantSessionConfiguration configuration = {});
