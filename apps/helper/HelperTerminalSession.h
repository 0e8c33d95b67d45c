#pragma once

#include "apps/helper/HelperClientProcess.h"
#include "libs/utilities/QuelboOutputBuffer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

#include <chrono>
#include <condition_variable>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/types.h>

// The user's shell on a pseudo-terminal. Output is kept in a bounded buffer
// read by cursor; the shell runs in a session of its own.
class HelperTerminalSession {
public:
    struct Options {
        QString shell;
        QString workingDirectory;
        int columns = 80;
        int rows = 24;
        bool loginShell = false;
        QStringList arguments;   // after the program name
        QStringList environment; // complete, "NAME=value"
    };

    struct Output {
        QByteArray bytes;
        qint64 cursor = 0;
        bool running = true;
        std::optional<int> exitCode;
        bool truncated = false;
    };

    static std::expected<std::shared_ptr<HelperTerminalSession>, QString> start(const Options &options);
    ~HelperTerminalSession();

    std::expected<void, QString> write(const QByteArray &bytes);
    Output read(qint64 cursor, std::chrono::milliseconds wait);
    std::expected<void, QString> resize(int columns, int rows);
    std::expected<void, QString> signal(int signalNumber);
    // Hangs up the shell and the job in the terminal's foreground (which may
    // ignore SIGHUP), then kills whichever is still there after two seconds.
    void close();
    bool isRunning() const;

    // The two halves of close(), so that many sessions are hung up at once.
    void hangUp();
    void finishClose(std::chrono::steady_clock::time_point deadline);

    static constexpr qint64 outputLimit = 1024 * 1024;

private:
    HelperTerminalSession() : output_(outputLimit) {}
    void readLoop();

    pid_t pid_ = -1;
    int master_ = -1;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    QuelboOutputBuffer output_;
    bool running_ = true;
    std::optional<int> exitCode_;
    pid_t foreground_ = -1; // the foreground job's process group, read at hang-up
    bool hungUp_ = false;
    std::thread reader_;
};

// The open sessions, by identifier.
class HelperTerminalStore {
public:
    static HelperTerminalStore &shared();
    static constexpr int sessionLimit = 16;

    std::expected<QString, QString> add(std::shared_ptr<HelperTerminalSession> session);
    std::shared_ptr<HelperTerminalSession> find(const QString &id);
    std::shared_ptr<HelperTerminalSession> take(const QString &id);
    qint64 count();
    void closeAll();
    // Closes the sessions the client started.
    void closeOwnedBy(HelperClientProcess::Id client);

private:
    static void closeTogether(const std::vector<std::shared_ptr<HelperTerminalSession>> &sessions);

    std::mutex lock_;
    std::map<QString, std::shared_ptr<HelperTerminalSession>> sessions_;
    std::map<QString, HelperClientProcess::Id> owners_; // by session identifier
};
