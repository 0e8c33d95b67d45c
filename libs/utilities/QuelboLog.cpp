#include "QuelboLog.h"

#include "QuelboUtilitiesLogging.h"

#include "libs/platform/QuelboAtomicFile.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>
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

std::atomic<QuelboSyslogWriter> syslogWriter{&systemSyslog};

// The message type a level travels as; the handler gives the line its exact
// level back when the logger sent it.
QtMsgType messageTypeFor(QuelboLogLevel level)
{
    switch (level) {
    case QuelboLogLevel::debug: return QtDebugMsg;
    case QuelboLogLevel::info:
    case QuelboLogLevel::base: return QtInfoMsg;
    case QuelboLogLevel::warning: return QtWarningMsg;
    case QuelboLogLevel::error:
    case QuelboLogLevel::critical:
    case QuelboLogLevel::fault: return QtCriticalMsg;
    }
    return QtCriticalMsg;
}

// The level of a line a library logged through its category directly.
QuelboLogLevel levelFor(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return QuelboLogLevel::debug;
    case QtInfoMsg: return QuelboLogLevel::info;
    case QtWarningMsg: return QuelboLogLevel::warning;
    case QtCriticalMsg: return QuelboLogLevel::error;
    case QtFatalMsg: return QuelboLogLevel::fault;
    }
    return QuelboLogLevel::error;
}

// The line the logger is handing to its category on this thread: which
// logger writes it and at which of the seven levels.
struct PendingLine {
    QuelboLog *logger = nullptr;
    QuelboLogLevel level = QuelboLogLevel::base;
};
thread_local PendingLine *pendingLine = nullptr;
// Set while the handler writes a line: Qt hands a message logged from inside
// a handler to standard error only, so such a line (an observer's) is written
// directly.
thread_local bool handlingLine = false;

std::atomic<QtMessageHandler> otherHandler{nullptr};
std::atomic<bool> handlerInstalled{false};

bool isQuelboCategory(const char *category)
{
    return category && std::strncmp(category, "quelbo.", 7) == 0;
}

} // namespace

struct QuelboLogHandler {
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (!isQuelboCategory(context.category)) {
            if (QtMessageHandler other = otherHandler.load())
                other(type, context, message);
            return;
        }
        handlingLine = true;
        if (PendingLine *pending = pendingLine) {
            pendingLine = nullptr;
            pending->logger->write(message, pending->level);
        } else {
            QuelboLog &log = ALog();
            const QuelboLogLevel level = levelFor(type);
            if (static_cast<std::uint8_t>(level) >= static_cast<std::uint8_t>(log.logLevel()))
                log.write(message, level);
        }
        handlingLine = false;
    }
};

std::optional<QuelboLogLevel> logLevelFromRaw(int raw)
{
    if (raw < 0 || raw > 6)
        return std::nullopt;
    return static_cast<QuelboLogLevel>(raw);
}

std::optional<QuelboAppEnvironment> appEnvironmentFromRaw(const QString &raw)
{
    if (raw == QLatin1String("dev"))
        return QuelboAppEnvironment::dev;
    if (raw == QLatin1String("prd"))
        return QuelboAppEnvironment::prd;
    return std::nullopt;
}

QString appEnvironmentRaw(QuelboAppEnvironment env)
{
    return env == QuelboAppEnvironment::prd ? QStringLiteral("prd") : QStringLiteral("dev");
}

QuelboLog::QuelboLog() : store_(&QuelboLogFile::process(), [](QuelboLogFile *) {}) {}

QuelboLog::QuelboLog(std::shared_ptr<QuelboLogFile> store) : store_(std::move(store)) {}

void QuelboLog::setSyslogWriter(QuelboSyslogWriter writer)
{
    syslogWriter.store(writer ? writer : &systemSyslog);
}

void QuelboLog::installMessageHandler()
{
    if (handlerInstalled.exchange(true))
        return;
    otherHandler.store(qInstallMessageHandler(&QuelboLogHandler::handle));
}

void QuelboLog::log(const QString &message, QuelboLogLevel level)
{
    log(quelboUtilitiesLog(), message, level);
}

void QuelboLog::emitLine(const QLoggingCategory &category, const QString &message, QuelboLogLevel level)
{
    if (!handlerInstalled.load(std::memory_order_relaxed) || handlingLine) {
        write(message, level);
        return;
    }
    PendingLine line{this, level};
    PendingLine *const outer = pendingLine;
    pendingLine = &line;
    // The message is an argument, never the format: "%" stays literal.
    const QByteArray text = message.toUtf8();
    const QMessageLogger logger;
    switch (messageTypeFor(level)) {
    case QtDebugMsg: logger.debug(category, "%s", text.constData()); break;
    case QtInfoMsg: logger.info(category, "%s", text.constData()); break;
    case QtWarningMsg: logger.warning(category, "%s", text.constData()); break;
    default: logger.critical(category, "%s", text.constData()); break;
    }
    pendingLine = outer;
}

void QuelboLog::configure(QuelboAppEnvironment env)
{
    env_.store(env, std::memory_order_relaxed);
    const auto threshold = env == QuelboAppEnvironment::prd ? QuelboLogLevel::base : QuelboLogLevel::debug;
    logLevel_.store(static_cast<std::uint8_t>(threshold), std::memory_order_relaxed);
}

std::optional<QuelboLog::Observer> QuelboLog::observer() const
{
    std::lock_guard lock(observerLock_);
    if (!observer_)
        return std::nullopt;
    return *observer_;
}

void QuelboLog::setObserver(std::optional<Observer> observer)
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

void QuelboLog::write(const QString &message, QuelboLogLevel level)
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
        (*current)(QuelboLogEntry{QDateTime::currentDateTimeUtc(), level, message});
}

std::expected<QList<QuelboLogFileEntry>, QuelboPlatformError>
QuelboLog::retrieveLogEntries(const std::optional<QDateTime> &start, const std::optional<QuelboLogFilePredicate> &predicate) const
{
    return store_->entries(start, predicate.value_or(QuelboLogFilePredicate()));
}

std::optional<QUrl> QuelboLog::returnLogEntriesFileUrl(const QDateTime &)
{
    ALog().log(QStringLiteral("Testing Error"), QuelboLogLevel::error);
    ALog().log(QStringLiteral("Testing normal"), QuelboLogLevel::info);
    ALog().log(QStringLiteral("Testing debug"), QuelboLogLevel::debug);

    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime windowStart = now.addSecs(-3600);
    const QString stamp = now.toString(QStringLiteral("MMddyyyy-HHmmss"));

    const QStringList supportFolders = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    if (supportFolders.isEmpty() || supportFolders.first().isEmpty())
        return std::nullopt;
    const QString folder = supportFolders.first() + QStringLiteral("/supportLogs/") + stamp;
    const QString filePath = folder + QStringLiteral("/log.txt");

    const auto fail = [](const QString &description) {
        ALog().log(QStringLiteral("Error! ") + description, QuelboLogLevel::error);
        return std::nullopt;
    };

    const auto entries = store_->entries(windowStart);
    if (!entries)
        return fail(entries.error().localizedDescription);
    QString text;
    for (const QuelboLogFileEntry &entry : *entries)
        text += entry.composedMessage + QStringLiteral(" \n\n");

    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("The folder \u201c%1\u201d couldn\u2019t be created.").arg(folder));
    if (auto written = QuelboAtomicFile::writeAtomically(filePath, text.toUtf8()); !written)
        return fail(written.error());

    const QUrl url = QUrl::fromLocalFile(filePath);
    ALog().log(QStringLiteral("Log created at: ") + url.toString(), QuelboLogLevel::info);
    return url;
}

QuelboLog &ALog()
{
    static QuelboLog *instance = new QuelboLog; // never destroyed: logging works during exit
    return *instance;
}
