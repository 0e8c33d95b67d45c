#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// The user defaults: one JSON file in the XDG config folder
// ($XDG_CONFIG_HOME/Quelbo/defaults.json), keys kept verbatim (they contain
// dots and, for some, Base64 with "/"), written atomically. Changes are
// coalesced: a burst of them becomes one write shortly after, on a thread of
// the instance's own, and whatever is pending is written before the
// instance goes, at exit and on flush(). A file that does not decode is
// copied aside before anything replaces it. Nothing else reads or writes
// that file. Safe to call from any thread.
class QuelboSettingsStore {
public:
    // The process-wide instance. Its file is located when first used, so tests
    // that move XDG_CONFIG_HOME call reload() afterwards.
    static QuelboSettingsStore &standard();

    explicit QuelboSettingsStore(QString filePath);
    ~QuelboSettingsStore();
    QuelboSettingsStore(const QuelboSettingsStore &) = delete;
    QuelboSettingsStore &operator=(const QuelboSettingsStore &) = delete;

    QString filePath() const;
    QJsonValue value(const QString &key) const; // Undefined when absent
    bool contains(const QString &key) const;
    QString string(const QString &key, const QString &fallback = {}) const;
    bool boolean(const QString &key, bool fallback = false) const;
    double number(const QString &key, double fallback = 0) const;
    void setValue(const QString &key, const QJsonValue &value); // Undefined/Null removes
    void remove(const QString &key);
    QJsonObject all() const;

    // Writes pending changes now. False when the file could not be written
    // (the reason is logged and kept in lastWriteError(); the changes stay
    // pending for the next write).
    bool flush();
    std::optional<QString> lastWriteError() const;

    // Writes what is pending, then re-reads the file from the current XDG
    // config folder (tests move it).
    void reload();

private:
    void load();
    bool writePending(); // with writeLock_ held
    bool hasPendingWrite() const;
    void writerLoop();

    mutable QMutex lock_;  // guards the values, the path and the flags below
    QString filePath_;
    bool followsEnvironment_ = false;
    QJsonObject values_;
    quint64 changeCount_ = 0;   // changes made
    quint64 writtenCount_ = 0;  // changes on disk
    bool writesBlocked_ = false; // an unreadable file could not be kept aside
    std::optional<QString> lastWriteError_;

    std::mutex writeLock_;   // one write of the file at a time
    std::mutex signalLock_;  // the writer's wake-ups and the fields below
    std::condition_variable wake_;
    bool stopping_ = false;
    bool failed_ = false;    // the last write failed at failedAt_ changes
    quint64 failedAt_ = 0;
    std::thread writer_;
};
