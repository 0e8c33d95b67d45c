#pragma once

#include <QString>

#include <memory>

class QThreadPool;

// The application's receiver of the library's log lines; called on a
// background thread.
class QuelboAnalyticsLogReceiver {
public:
    virtual ~QuelboAnalyticsLogReceiver() = default;
    virtual void debug(const QString &message) = 0;
    virtual void info(const QString &message) = 0;
    virtual void error(const QString &message) = 0;
};

// Hands lines to the receiver in order on one serial background thread, so a
// slow receiver never holds up the caller. Without a receiver every line is
// dropped and callers skip composing them (hasLogger()).
class QuelboAnalyticsLog {
public:
    explicit QuelboAnalyticsLog(std::shared_ptr<QuelboAnalyticsLogReceiver> logger = nullptr);
    ~QuelboAnalyticsLog();
    QuelboAnalyticsLog(const QuelboAnalyticsLog &) = delete;
    QuelboAnalyticsLog &operator=(const QuelboAnalyticsLog &) = delete;

    bool hasLogger() const { return logger_ != nullptr; }
    void debug(const QString &message);
    void info(const QString &message);
    void error(const QString &message);
    // Waits until every submitted line has been delivered (tests).
    void drain();

private:
    enum class Level { debug, info, error };
    void submit(Level level, const QString &message);

    std::shared_ptr<QuelboAnalyticsLogReceiver> logger_;
    std::unique_ptr<QThreadPool> delivery_;
};
