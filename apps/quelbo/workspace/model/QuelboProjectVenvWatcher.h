#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Whether the project's .venv holds an interpreter, followed through the
// system's change notices on the project folder, the .venv and its bin
// folder, never by polling: a .venv made or deleted in a terminal, by the
// Helper or by another program is noticed as it happens. A burst of notices
// (venv writing its files, rm -r) is judged once, a moment after the first.
class QuelboProjectVenvWatcher : public QObject {
    Q_OBJECT
public:
    explicit QuelboProjectVenvWatcher(const QString &projectPath, QObject *parent = nullptr);

    bool hasInterpreter() const { return hasInterpreter_; }
    static bool venvHasInterpreter(const QString &projectPath);

    static constexpr int gatherMilliseconds = 60;

Q_SIGNALS:
    // The answer differs from the one before.
    void changed(bool hasInterpreter);

private:
    void follow();
    void judge();

    QString projectPath_;
    QFileSystemWatcher watcher_;
    QTimer gather_;
    bool hasInterpreter_ = false;
};
