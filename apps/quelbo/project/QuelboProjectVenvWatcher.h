#pragma once

#include "libs/platform/QuelboInterpreterStamp.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Whether the project's .venv holds an interpreter, and which .venv it is,
// followed through the system's change notices on the project folder, the
// .venv, its bin folder and its pyvenv.cfg, never by polling: a .venv made,
// deleted or made again in place in a terminal, by the Helper or by another
// program is noticed as it happens. A burst of notices (venv writing its
// files, rm -r) is judged once, a moment after the first.
class QuelboProjectVenvWatcher : public QObject {
    Q_OBJECT
public:
    explicit QuelboProjectVenvWatcher(const QString &projectPath, QObject *parent = nullptr);

    bool hasInterpreter() const { return stamp_.hasInterpreter; }
    static bool venvHasInterpreter(const QString &projectPath);

    static constexpr int gatherMilliseconds = 60;

Q_SIGNALS:
    // The .venv appeared, went, or is another one than before (its
    // interpreter link or its pyvenv.cfg was written anew).
    void changed(bool hasInterpreter);

private:
    // What tells one .venv from another made in its place.
    struct Stamp {
        bool hasInterpreter = false;
        QuelboInterpreterStamp interpreter;
        bool operator==(const Stamp &) const = default;
    };
    static Stamp stampOf(const QString &projectPath);
    void follow();
    void judge();

    QString projectPath_;
    QFileSystemWatcher watcher_;
    QTimer gather_;
    Stamp stamp_;
};
