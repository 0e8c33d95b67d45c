#pragma once

#include "libs/utilities/QuelboSystemError.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>

enum class QuelboLogLevel : std::uint8_t;

// One record of the log store: when it was written, its level and the
// composed message (the level's prefix and the message).
struct QuelboLogFileEntry {
    QDateTime date;
    QuelboLogLevel level;
    QString composedMessage;
};

using QuelboLogFilePredicate = std::function<bool(const QuelboLogFileEntry &)>;

// The process's own log file, the store that log queries and the support-log
// export read. Each process writes its own file under Caches/"logs", one record
// per line ("<ISO time>\t<level>\t<composed message>", with "\\", line feeds and
// carriage returns escaped), so reading it is scoped to this process. The file
// is opened once and each record is appended with one write(2). On the first
// write, files of earlier processes older than kKeepDays are removed.
class QuelboLogFile {
public:
    static constexpr int kKeepDays = 3;

    // The store of this process, in Caches/"logs" (located at its first write).
    static QuelboLogFile &process();
    // A store in the given folder; an empty folder means Caches/"logs".
    explicit QuelboLogFile(QString directory = {});
    ~QuelboLogFile();
    QuelboLogFile(const QuelboLogFile &) = delete;
    QuelboLogFile &operator=(const QuelboLogFile &) = delete;

    void append(const QDateTime &date, QuelboLogLevel level, const QString &composedMessage);

    // Entries written at or after `from` (all when absent), oldest first.
    std::expected<QList<QuelboLogFileEntry>, QuelboPlatformError> entries(const std::optional<QDateTime> &from = std::nullopt,
                                                                    const QuelboLogFilePredicate &predicate = {}) const;

    // The file this store writes (empty before the first write).
    QString filePath() const;
    // Closes the file; the next write locates the folder again (tests move HOME).
    void reopen();

private:
    bool openLocked();

    mutable std::mutex lock_;
    QString configuredDirectory_;
    QString filePath_;
    int fd_ = -1;
    bool openFailed_ = false;
};
