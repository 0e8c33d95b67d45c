#include "QuelboLogFile.h"

#include "libs/utilities/QuelboLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString escapeRecord(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else
            out += c;
    }
    return out;
}

QString unescapeRecord(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[++i];
        if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else
            out += next;
    }
    return out;
}

std::optional<QuelboLogFileEntry> parseRecord(QStringView line)
{
    const qsizetype firstTab = line.indexOf(QLatin1Char('\t'));
    if (firstTab < 0)
        return std::nullopt;
    const qsizetype secondTab = line.indexOf(QLatin1Char('\t'), firstTab + 1);
    if (secondTab < 0)
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(line.left(firstTab).toString(), Qt::ISODateWithMs);
    bool ok = false;
    const int raw = line.mid(firstTab + 1, secondTab - firstTab - 1).toInt(&ok);
    const std::optional<QuelboLogLevel> level = ok ? logLevelFromRaw(raw) : std::nullopt;
    if (!date.isValid() || !level)
        return std::nullopt;
    return QuelboLogFileEntry{date, *level, unescapeRecord(line.mid(secondTab + 1))};
}

// Files of earlier processes are kept a few days for support, then removed.
void removeOldLogs(const QString &directory, const QString &ownFile)
{
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addDays(-QuelboLogFile::kKeepDays);
    const QFileInfoList files = QDir(directory).entryInfoList({QStringLiteral("*.log")}, QDir::Files);
    for (const QFileInfo &file : files) {
        if (file.absoluteFilePath() != ownFile && file.lastModified().toUTC() < cutoff)
            QFile::remove(file.absoluteFilePath());
    }
}

} // namespace

QuelboLogFile &QuelboLogFile::process()
{
    static QuelboLogFile *store = new QuelboLogFile; // never destroyed: logging works during exit
    return *store;
}

QuelboLogFile::QuelboLogFile(QString directory) : configuredDirectory_(std::move(directory)) {}

QuelboLogFile::~QuelboLogFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool QuelboLogFile::openLocked()
{
    if (fd_ >= 0)
        return true;
    if (openFailed_)
        return false;
    QString directory = configuredDirectory_;
    if (directory.isEmpty()) {
        // Before the application is named (an early line), Caches is still Quelbo's own.
        const QString caches = QCoreApplication::applicationName().isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Quelbo")
            : QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (caches.isEmpty()) {
            openFailed_ = true;
            return false;
        }
        directory = caches + QStringLiteral("/logs");
    }
    if (!QDir().mkpath(directory)) {
        openFailed_ = true;
        return false;
    }
    // A file of its own even when another store shares the folder.
    const QString stem = QStringLiteral("%1-%2")
                             .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                             .arg(QCoreApplication::applicationPid());
    QString path;
    for (int attempt = 0; fd_ < 0 && attempt < 1000; ++attempt) {
        path = QDir(directory).absoluteFilePath(attempt == 0 ? stem + QStringLiteral(".log")
                                                             : QStringLiteral("%1-%2.log").arg(stem).arg(attempt));
        fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        openFailed_ = true;
        return false;
    }
    filePath_ = path;
    removeOldLogs(directory, path);
    return true;
}

void QuelboLogFile::append(const QDateTime &date, QuelboLogLevel level, const QString &composedMessage)
{
    const QByteArray record = (date.toUTC().toString(Qt::ISODateWithMs) + QLatin1Char('\t')
                               + QString::number(static_cast<int>(level)) + QLatin1Char('\t')
                               + escapeRecord(composedMessage) + QLatin1Char('\n'))
                                  .toUtf8();
    std::lock_guard lock(lock_);
    if (!openLocked())
        return;
    // One write per record: with O_APPEND, records of other writers never interleave.
    const char *data = record.constData();
    qsizetype left = record.size();
    while (left > 0) {
        const ssize_t written = ::write(fd_, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= written;
    }
}

std::expected<QList<QuelboLogFileEntry>, QuelboPlatformError> QuelboLogFile::entries(const std::optional<QDateTime> &from,
                                                                           const QuelboLogFilePredicate &predicate) const
{
    const QString path = filePath();
    QList<QuelboLogFileEntry> result;
    if (path.isEmpty())
        return result; // nothing written yet
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QuelboPlatformError{QStringLiteral("QuelboLogFile"), int(file.error()),
                                               QStringLiteral("The log store %1 could not be opened: %2").arg(path, file.errorString())});
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(QuelboPlatformError{QStringLiteral("QuelboLogFile"), int(file.error()),
                                               QStringLiteral("The log store %1 could not be read: %2").arg(path, file.errorString())});
    // Only whole records count: a record still being written has no line feed yet.
    const QString text = QString::fromUtf8(data.left(data.lastIndexOf('\n') + 1));
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        std::optional<QuelboLogFileEntry> entry = parseRecord(line);
        if (!entry)
            continue; // a torn last record of a crashed process
        if (from && entry->date < *from)
            continue;
        if (predicate && !predicate(*entry))
            continue;
        result.append(std::move(*entry));
    }
    return result;
}

QString QuelboLogFile::filePath() const
{
    std::lock_guard lock(lock_);
    return filePath_;
}

void QuelboLogFile::reopen()
{
    std::lock_guard lock(lock_);
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    filePath_.clear();
    openFailed_ = false;
}
