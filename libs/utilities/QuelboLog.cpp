#include "QuelboLog.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdio>
#include <syslog.h>
#include <unistd.h>

namespace {

struct LevelForm {
    int priority;       // syslog priority standing for the system log type
    const char *format; // the level's prefix around the message
    const char *prefix; // the same prefix, for the log store's composed message
};

// debug/info/default/error/fault types map to syslog priorities; warning and
// error share one type, as do critical and fault.
constexpr LevelForm kLevelForms[] = {
    {LOG_DEBUG, "DEBUG %s", "DEBUG "}, {LOG_INFO, "INFO %s", "INFO "}, {LOG_NOTICE, "%s", ""},
    {LOG_ERR, "WARN %s", "WARN "},     {LOG_ERR, "ERR %s", "ERR "},    {LOG_CRIT, "CRIT %s", "CRIT "},
    {LOG_CRIT, "FAULT %s", "FAULT "},
};

// Without a system log socket (a bare container) lines go to standard error.
void systemSyslog(int priority, const char *format, const char *message)
{
    static const bool hasSystemLog = ::access("/dev/log", F_OK) == 0;
    if (hasSystemLog) {
        syslog(priority, format, message);
        return;
    }
    std::fprintf(stderr, format, message);
    std::fputc('\n', stderr);
}

std::atomic<ZoSyslogWriter> syslogWriter{&systemSyslog};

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

ZoLogger::ZoLogger() : store_(&ZoLogStore::process(), [](ZoLogStore *) {}) {}

ZoLogger::ZoLogger(std::shared_ptr<ZoLogStore> store) : store_(std::move(store)) {}

void ZoLogger::setSyslogWriter(ZoSyslogWriter writer)
{
    syslogWriter.store(writer ? writer : &systemSyslog);
}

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
        syslogWriter.load(std::memory_order_relaxed)(LOG_USER | form.priority, form.format, message.toUtf8().constData());
    }
    store_->append(QDateTime::currentDateTimeUtc(), level, QLatin1String(form.prefix) + message);

    std::shared_ptr<Observer> current;
    {
        std::lock_guard lock(observerLock_);
        current = observer_;
    }
    if (current)
        (*current)(ZoLogEntry{QDateTime::currentDateTimeUtc(), level, message});
}

std::expected<QList<ZoLogStoreEntry>, ZoPlatformError>
ZoLogger::retrieve_log_entries(const std::optional<QDateTime> &start, const std::optional<ZoLogPredicate> &predicate) const
{
    return store_->entries(start, predicate.value_or(ZoLogPredicate()));
}

std::optional<QUrl> ZoLogger::return_log_entries_fileUrl(const QDateTime &)
{
    ALog().generic_log(QStringLiteral("Testing Error"), zolog_level::error);
    ALog().generic_log(QStringLiteral("Testing normal"), zolog_level::info);
    ALog().generic_log(QStringLiteral("Testing debug"), zolog_level::debug);

    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime windowStart = now.addSecs(-3600);
    const QString stamp = now.toString(QStringLiteral("MMddyyyy-HHmmss"));

    const QStringList supportFolders = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    if (supportFolders.isEmpty() || supportFolders.first().isEmpty())
        return std::nullopt;
    const QString folder = supportFolders.first() + QStringLiteral("/supportLogs/") + stamp;
    const QString filePath = folder + QStringLiteral("/log.txt");

    const auto fail = [](const QString &description) {
        ALog().generic_log(QStringLiteral("Error! ") + description, zolog_level::error);
        return std::nullopt;
    };

    const auto entries = store_->entries(windowStart);
    if (!entries)
        return fail(entries.error().localizedDescription);
    QString text;
    for (const ZoLogStoreEntry &entry : *entries)
        text += entry.composedMessage + QStringLiteral(" \n\n");

    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("The folder \u201c%1\u201d couldn\u2019t be created.").arg(folder));
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    file.write(text.toUtf8());
    if (!file.commit())
        return fail(file.errorString());

    const QUrl url = QUrl::fromLocalFile(filePath);
    ALog().generic_log(QStringLiteral("Log created at: ") + url.toString(), zolog_level::info);
    return url;
}

ZoLogger &ALog()
{
    static ZoLogger *instance = new ZoLogger; // never destroyed: logging works during exit
    return *instance;
}
