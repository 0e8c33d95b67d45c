#pragma once

#include "libs/utilities/QuelboLogFile.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <memory>
#include <optional>

// The seven ordered log levels; the threshold compares raw values.
enum class zolog_level : std::uint8_t { debug = 0, info = 1, base = 2, warning = 3, error = 4, critical = 5, fault = 6 };

// Exactly 0...6 build a level; anything else builds none.
std::optional<zolog_level> zolog_level_from_raw(int raw);

// The environment the host runs in ("dev" or "prd", case-sensitive).
enum class zoapp_env { dev, prd };
std::optional<zoapp_env> zoapp_env_from_raw(const QString &raw);
QString zoapp_env_raw(zoapp_env env);

struct ZoLogEntry {
    QDateTime timestamp;
    zolog_level level = zolog_level::base;
    QString message;
};

// Writes one record to the system log: `format` holds one "%s" for `message`.
using ZoSyslogWriter = void (*)(int priority, const char *format, const char *message);

// The process-wide logger. Lines below the threshold are dropped with one byte
// comparison; accepted lines go to syslog with the level's prefix, to the
// process's log store and to the optional observer.
class ZoLogger final {
public:
    using Observer = std::function<void(const ZoLogEntry &)>;

    // A logger writing to the process's log store.
    ZoLogger();
    // A logger writing to (and exporting from) the given store.
    explicit ZoLogger(std::shared_ptr<ZoLogStore> store);
    ZoLogger(const ZoLogger &) = delete;
    ZoLogger &operator=(const ZoLogger &) = delete;

    void configure(zoapp_env env);
    zoapp_env env() const { return env_.load(std::memory_order_relaxed); }
    zolog_level logLevel() const { return static_cast<zolog_level>(logLevel_.load(std::memory_order_relaxed)); }

    void generic_log(const QString &message, zolog_level level)
    {
        if (static_cast<std::uint8_t>(level) < logLevel_.load(std::memory_order_relaxed))
            return;
        write(message, level);
    }

    void xdebug(const QString &m) { generic_log(m, zolog_level::debug); }
    void xinfo(const QString &m) { generic_log(m, zolog_level::info); }
    void xbase(const QString &m) { generic_log(m, zolog_level::base); }
    void xwarning(const QString &m) { generic_log(m, zolog_level::warning); }
    void xerror(const QString &m) { generic_log(m, zolog_level::error); }
    void xcritical(const QString &m) { generic_log(m, zolog_level::critical); }
    void xfault(const QString &m) { generic_log(m, zolog_level::fault); }
    void log_verbose(const QString &m) { generic_log(m, zolog_level::debug); }
    void log_info(const QString &m) { generic_log(m, zolog_level::base); }
    void log_warn(const QString &m) { generic_log(m, zolog_level::warning); }
    void log_error(const QString &m) { generic_log(m, zolog_level::error); }

    std::optional<Observer> observer() const;
    void setObserver(std::optional<Observer> observer);

    // This process's log records from `start` on (all when absent), filtered
    // by the predicate when one is given.
    std::expected<QList<ZoLogStoreEntry>, ZoPlatformError>
    retrieve_log_entries(const std::optional<QDateTime> &start = std::nullopt,
                         const std::optional<ZoLogPredicate> &predicate = std::nullopt) const;

    // Writes the last hour of this process's log to
    // Application Support/supportLogs/<MMddyyyy-HHmmss>/log.txt and returns
    // its location, or nothing on failure. `date` plays no part.
    std::optional<QUrl> return_log_entries_fileUrl(const QDateTime &date);

    ZoLogStore &store() const { return *store_; }

    // Where the system-log records go; ::syslog unless a test captures them.
    // Passing nullptr restores ::syslog.
    static void setSyslogWriter(ZoSyslogWriter writer);

private:
    void write(const QString &message, zolog_level level);

    std::shared_ptr<ZoLogStore> store_;

    std::atomic<zoapp_env> env_{zoapp_env::dev};
    std::atomic<std::uint8_t> logLevel_{static_cast<std::uint8_t>(zolog_level::debug)};
    mutable std::mutex observerLock_;
    std::shared_ptr<Observer> observer_;
};

// The one logger of the process, created on first use and never destroyed.
ZoLogger &ALog();
