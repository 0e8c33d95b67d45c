#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

class QThreadPool;

// What the widgets show: the project activated last and when.
struct QuelboWidgetCloudState {
    QString projectName;
    QDateTime updatedAt;

    // Compact JSON, "updatedAt" as seconds since 2001-01-01 UTC.
    QByteArray encoded() const;
    // Both keys required with the right JSON types; other keys ignored.
    static std::optional<QuelboWidgetCloudState> decode(const QByteArray &json);
};

// Writes widget-state.json for the widgets each time a project is
// activated. Writes run one after another on the object's own worker
// thread, so the last activation is the one the file keeps; the object
// waits for its queued writes when it goes, so none is lost at quit.
class QuelboDesktopWidgetState final {
public:
    QuelboDesktopWidgetState();
    ~QuelboDesktopWidgetState();
    QuelboDesktopWidgetState(const QuelboDesktopWidgetState &) = delete;
    QuelboDesktopWidgetState &operator=(const QuelboDesktopWidgetState &) = delete;

    // "widget-state.json" in the application's data folder; none when
    // there is no data folder.
    static std::optional<QString> stateFileURL();
    // Queues the write of the name with the current time; returns at once.
    void publish(const QString &projectName);
    // Waits for the queued writes.
    void waitForWrites();

private:
    std::unique_ptr<QThreadPool> writer_;
};
