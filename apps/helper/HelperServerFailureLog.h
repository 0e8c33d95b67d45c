#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>

// The server's failures of one kind, written once and then counted: a flood
// of refused connections writes its first line and, once a quiet interval
// has passed since the last line of that kind, one line saying how many more
// there were, never a line per connection. Safe to use from any thread.
class HelperServerFailureLog {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Sink = std::function<void(const QString &line)>;

    explicit HelperServerFailureLog(Sink sink, std::chrono::seconds interval = std::chrono::seconds(60),
                                    Clock clock = &std::chrono::steady_clock::now);
    // Writes what was counted and not yet said.
    ~HelperServerFailureLog();
    HelperServerFailureLog(const HelperServerFailureLog &) = delete;
    HelperServerFailureLog &operator=(const HelperServerFailureLog &) = delete;

    // One failure; `kind` names the kind (the text may vary within it).
    void failure(const QString &kind, const QString &text);
    // Writes a count line for every kind with failures not yet said.
    void flush();

private:
    struct Kind {
        std::chrono::steady_clock::time_point lastWritten;
        int unsaid = 0;
        QString lastText;
    };
    static QString countLine(const Kind &kind);

    Sink sink_;
    std::chrono::seconds interval_;
    Clock clock_;
    std::mutex lock_;
    QHash<QString, Kind> kinds_;
};
