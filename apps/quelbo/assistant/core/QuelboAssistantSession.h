#pragma once

#include "libs/utilities/QuelboHttpClient.h"

#include <QUrl>

#include <chrono>
#include <memory>

class QObject;

struct QuelboAssistantSessionConfiguration {
    std::chrono::milliseconds requestTimeout{std::chrono::seconds(60)};
    std::chrono::milliseconds resourceTimeout{std::chrono::seconds(1800)};
};

// The HTTP side of one provider: its time-outs and the thread its exchanges
// run on, the one that made it. The exchanges go through the program's HTTP
// client: nothing stored on disk, local cache ignored, no cookies, and a
// redirect followed only within the same origin (an API key travels in a
// header). A transfer fails when no data has arrived for the request
// time-out and when it has run for the resource time-out; both fail as
// time-outs (never as a stop the user asked for).
class QuelboAssistantSession {
public:
    using Configuration = QuelboAssistantSessionConfiguration;

    explicit QuelboAssistantSession(Configuration configuration = Configuration());
    ~QuelboAssistantSession();
    QuelboAssistantSession(const QuelboAssistantSession &) = delete;
    QuelboAssistantSession &operator=(const QuelboAssistantSession &) = delete;

    const Configuration &configuration() const { return configuration_; }
    // An object on the session's thread, where its operations run.
    QObject *context() const { return context_; }

    // A request for `url` with the session's time-outs and redirect rule.
    QuelboHttpRequest request(const QUrl &url) const;

private:
    Configuration configuration_;
    QObject *context_;
};

using QuelboAssistantSessionPtr = std::shared_ptr<QuelboAssistantSession>;

QuelboAssistantSessionPtr makeQuelboAssistantSession(QuelboAssistantSessionConfiguration configuration = {});
