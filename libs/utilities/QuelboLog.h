#pragma once

#include "libs/utilities/QuelboFailureLine.h"
#include "libs/utilities/QuelboLogFile.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QString>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <memory>
#include <optional>

// The seven ordered log levels; the threshold compares raw values.
enum class QuelboLogLevel : std::uint8_t { debug = 0, info = 1, base = 2, warning = 3, error = 4, critical = 5, fault = 6 };

// Exactly 0...6 build a level; anything else builds none.
std::optional<QuelboLogLevel> logLevelFromRaw(int raw);

// The environment the host runs in ("dev" or "prd", case-sensitive).
enum class QuelboAppEnvironment { dev, prd };
std::optional<QuelboAppEnvironment> appEnvironmentFromRaw(const QString &raw);
QString appEnvironmentRaw(QuelboAppEnvironment env);

struct QuelboLogEntry {
    QDateTime timestamp;
    QuelboLogLevel level = QuelboLogLevel::base;
    QString message;
};

// Writes one record to the system log: `format` holds one "%s" for `message`.
using QuelboSyslogWriter = void (*)(int priority, const char *format, const char *message);

// The process-wide logger. Lines below the threshold are dropped with one byte
// comparison; accepted lines are handed to a log category, and the process's
// message handler (installMessageHandler) writes them to syslog with the
// level's prefix, to the process's log store and to the optional observer.
// Lines a library logs through its own category directly (qCWarning and the
// like) take the same way, their level taken from the message type.
class QuelboLog final {
public:
    using Observer = std::function<void(const QuelboLogEntry &)>;

    // A logger writing to the process's log store.
    QuelboLog();
    // A logger writing to (and exporting from) the given store.
    explicit QuelboLog(std::shared_ptr<QuelboLogFile> store);
    QuelboLog(const QuelboLog &) = delete;
    QuelboLog &operator=(const QuelboLog &) = delete;

    void configure(QuelboAppEnvironment env);
    QuelboAppEnvironment env() const { return env_.load(std::memory_order_relaxed); }
    QuelboLogLevel logLevel() const { return static_cast<QuelboLogLevel>(logLevel_.load(std::memory_order_relaxed)); }

    // A line of the utilities' category, or of the given library's category.
    void log(const QString &message, QuelboLogLevel level);
    void log(const QLoggingCategory &category, const QString &message, QuelboLogLevel level)
    {
        if (static_cast<std::uint8_t>(level) < logLevel_.load(std::memory_order_relaxed))
            return;
        emitLine(category, message, level);
    }

    void debug(const QString &m) { log(m, QuelboLogLevel::debug); }
    void info(const QString &m) { log(m, QuelboLogLevel::info); }
    void base(const QString &m) { log(m, QuelboLogLevel::base); }
    void warning(const QString &m) { log(m, QuelboLogLevel::warning); }
    void error(const QString &m) { log(m, QuelboLogLevel::error); }
    void critical(const QString &m) { log(m, QuelboLogLevel::critical); }
    void fault(const QString &m) { log(m, QuelboLogLevel::fault); }
    void logVerbose(const QString &m) { log(m, QuelboLogLevel::debug); }
    void logInfo(const QString &m) { log(m, QuelboLogLevel::base); }
    void logWarn(const QString &m) { log(m, QuelboLogLevel::warning); }
    void logError(const QString &m) { log(m, QuelboLogLevel::error); }

    std::optional<Observer> observer() const;
    void setObserver(std::optional<Observer> observer);

    // This process's log records from `start` on (all when absent), filtered
    // by the predicate when one is given.
    std::expected<QList<QuelboLogFileEntry>, QuelboPlatformError>
    retrieveLogEntries(const std::optional<QDateTime> &start = std::nullopt,
                         const std::optional<QuelboLogFilePredicate> &predicate = std::nullopt) const;

    // Writes the last hour of this process's log to
    // Application Support/supportLogs/<MMddyyyy-HHmmss>/log.txt and returns
    // its location, or nothing on failure. `date` plays no part.
    std::optional<QUrl> returnLogEntriesFileUrl(const QDateTime &date);

    QuelboLogFile &store() const { return *store_; }

    // Where the system-log records go; ::syslog unless a test captures them.
    // Passing nullptr restores ::syslog.
    static void setSyslogWriter(QuelboSyslogWriter writer);

    // Makes the process's message handler the one that receives every
    // "quelbo.*" category line (the application and quelbo-helper do this
    // first thing); lines of other categories keep going to the handler that
    // was there before. Until it is installed the logger writes directly.
    static void installMessageHandler();

private:
    friend struct QuelboLogHandler;
    void emitLine(const QLoggingCategory &category, const QString &message, QuelboLogLevel level);
    void write(const QString &message, QuelboLogLevel level);

    std::shared_ptr<QuelboLogFile> store_;

    std::atomic<QuelboAppEnvironment> env_{QuelboAppEnvironment::dev};
    std::atomic<std::uint8_t> logLevel_{static_cast<std::uint8_t>(QuelboLogLevel::debug)};
    mutable std::mutex observerLock_;
    std::shared_ptr<Observer> observer_;
};

// The one logger of the process, created on first use and never destroyed.
QuelboLog &ALog();

// The logger's levels for the lines of one library's category: a library
// writes `ALog(quelboRuntimeLog()).error(...)` so its lines carry its name.
class QuelboLogChannel final {
public:
    QuelboLogChannel(QuelboLog &log, const QLoggingCategory &category) : log_(log), category_(category) {}

    void log(const QString &m, QuelboLogLevel level) const { log_.log(category_, m, level); }
    void debug(const QString &m) const { log(m, QuelboLogLevel::debug); }
    void info(const QString &m) const { log(m, QuelboLogLevel::info); }
    void base(const QString &m) const { log(m, QuelboLogLevel::base); }
    void warning(const QString &m) const { log(m, QuelboLogLevel::warning); }
    void error(const QString &m) const { log(m, QuelboLogLevel::error); }
    void critical(const QString &m) const { log(m, QuelboLogLevel::critical); }
    void fault(const QString &m) const { log(m, QuelboLogLevel::fault); }
    void logVerbose(const QString &m) const { log(m, QuelboLogLevel::debug); }
    void logInfo(const QString &m) const { log(m, QuelboLogLevel::base); }
    void logWarn(const QString &m) const { log(m, QuelboLogLevel::warning); }
    void logError(const QString &m) const { log(m, QuelboLogLevel::error); }
    // A failed operation at warning level (QuelboFailureLine::text).
    void failure(const QString &what, std::optional<int> exitStatus, const QString &error) const
    {
        warning(QuelboFailureLine::text(what, exitStatus, error));
    }

private:
    QuelboLog &log_;
    const QLoggingCategory &category_;
};

inline QuelboLogChannel ALog(const QLoggingCategory &category) { return {ALog(), category}; }
