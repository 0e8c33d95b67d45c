#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <mutex>

// The language requests the process has sent to the Helper, by project
// folder: how many are unanswered, and whether the Helper ever answered one.
// What shows the Helper's checker asks it of its activity only while one
// waits, and says a window is in use only for a project the Helper serves.
class QuelboHelperLanguageRequests : public QObject {
    Q_OBJECT
public:
    static QuelboHelperLanguageRequests &shared();

    // One request on its way, from when it is sent until this goes (a
    // continuation skipped, a cancelled future, counts as finished too).
    class Pending {
    public:
        explicit Pending(QString projectPath);
        ~Pending();
        Pending(const Pending &) = delete;
        Pending &operator=(const Pending &) = delete;
        void answered() { answered_ = true; }

    private:
        QString project_;
        bool answered_ = false;
    };

    // Callable from any thread; changed() comes on the object's own.
    void sent(const QString &projectPath);
    void finished(const QString &projectPath, bool answered);

    int unanswered(const QString &projectPath) const;
    bool served(const QString &projectPath) const;

Q_SIGNALS:
    void changed(const QString &projectPath);

private:
    struct Project {
        int unanswered = 0;
        bool served = false;
    };
    mutable std::mutex lock_;
    QHash<QString, Project> projects_;  // by clean folder
};
