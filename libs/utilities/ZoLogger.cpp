#include "ZoLogger.h"

#include <syslog.h>

namespace {

struct LevelForm {
    int priority;       // syslog priority standing for the system log type
    const char *format; // the level's prefix around the message
};

// debug/info/default/error/fault types map to syslog priorities; warning and
// error share one type, as do critical and fault.
constexpr LevelForm kLevelForms[] = {
    {LOG_DEBUG, "DEBUG %s"}, {LOG_INFO, "INFO %s"}, {LOG_NOTICE, "%s"}, {LOG_ERR, "WARN %s"},
    {LOG_ERR, "ERR %s"},     {LOG_CRIT, "CRIT %s"}, {LOG_CRIT, "FAULT %s"},
};

} // namespace

std::optional<zolog_level> zolog_level_from_raw(int raw)
{
    if (raw < 0 || raw > 6)
        return std::nullopt;
    return static_cast<zolog_level>(raw);
}

std::optional<zoapp_env> zoapp_env_from_raw(const QString &raw)
{
    if (raw == QLatin1String("dev"))
        return zoapp_env::dev;
    if (raw == QLatin1String("prd"))
        return zoapp_env::prd;
    return std::nullopt;
}

QString zoapp_env_raw(zoapp_env env)
{
    return env == zoapp_env::prd ? QStringLiteral("prd") : QStringLiteral("dev");
}

ZoLogger::ZoLogger() = default;

void ZoLogger::configure(zoapp_env env)
{
    env_.store(env, std::memory_order_relaxed);
    const auto threshold = env == zoapp_env::prd ? zolog_level::base : zolog_level::debug;
    logLevel_.store(static_cast<std::uint8_t>(threshold), std::memory_order_relaxed);
}

std::optional<ZoLogger::Observer> ZoLogger::observer() const
{
    std::lock_guard lock(observerLock_);
    if (!observer_)
        return std::nullopt;
    return *observer_;
}

void ZoLogger::setObserver(std::optional<Observer> observer)
{
    std::shared_ptr<Observer> previous;
    {
        std::lock_guard lock(observerLock_);
        previous = std::move(observer_);
        if (observer)
            observer_ = std::make_shared<Observer>(std::move(*observer));
    }
    // `previous` is released here, outside the lock.
}

void ZoLogger::write(const QString &message, zolog_level level)
{
    const LevelForm &form = kLevelForms[static_cast<std::uint8_t>(level)];
    if (setlogmask(0) & LOG_MASK(form.priority)) {
        // The message is an argument, never the format: "%" stays literal.
        syslog(LOG_USER | form.priority, form.format, message.toUtf8().constData());
    }

    std::shared_ptr<Observer> current;
    {
        std::lock_guard lock(observerLock_);
        current = observer_;
    }
    if (current)
        (*current)(ZoLogEntry{QDateTime::currentDateTimeUtc(), level, message});
}

ZoLogger &ALog()
{
    static ZoLogger *instance = new ZoLogger; // never destroyed: logging works during exit
    return *instance;
}
