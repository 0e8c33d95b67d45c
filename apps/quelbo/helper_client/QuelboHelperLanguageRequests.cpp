/*
 * Counts unanswered language requests per project folder and remembers which projects got an
 * answer. A Pending registers its request in its constructor and takes it back in its destructor,
 * both through shared(), so the count follows the guard's lifetime. The map is guarded by the
 * mutex, and changed() is emitted later from the object's own thread.
 */
#include "QuelboHelperLanguageRequests.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>

QuelboHelperLanguageRequests &QuelboHelperLanguageRequests::shared()
{
    static QuelboHelperLanguageRequests *requests = [] {
        auto *made = new QuelboHelperLanguageRequests;
        if (auto *application = QCoreApplication::instance()) {
            // The move has to come before the parent is set: Qt does not move an object that has a
            // parent.
            made->moveToThread(application->thread());
            made->setParent(application);
        }
        return made;
    }();
    return *requests;
}

QuelboHelperLanguageRequests::Pending::Pending(QString projectPath)
    : project_(std::move(projectPath))
{
    shared().sent(project_);
}

QuelboHelperLanguageRequests::Pending::~Pending()
{
    shared().finished(project_, answered_);
}

void QuelboHelperLanguageRequests::sent(const QString &projectPath)
{
    const QString project = QDir::cleanPath(projectPath);
    {
        std::lock_guard guard(lock_);
        ++projects_[project].unanswered;
    }
    // Queued and outside the lock, so a slot that calls unanswered() or served() does not deadlock
    // on the mutex.
    QMetaObject::invokeMethod(this, [this, project] { Q_EMIT changed(project); }, Qt::QueuedConnection);
}

void QuelboHelperLanguageRequests::finished(const QString &projectPath, bool answered)
{
    const QString project = QDir::cleanPath(projectPath);
    {
        std::lock_guard guard(lock_);
        Project &known = projects_[project];
        // The count stops at 0 even for a finish without a matching send; served, once true, stays
        // true.
        known.unanswered = std::max(0, known.unanswered - 1);
        known.served = known.served || answered;
    }
    QMetaObject::invokeMethod(this, [this, project] { Q_EMIT changed(project); }, Qt::QueuedConnection);
}

int QuelboHelperLanguageRequests::unanswered(const QString &projectPath) const
{
    std::lock_guard guard(lock_);
    return projects_.value(QDir::cleanPath(projectPath)).unanswered;
}

bool QuelboHelperLanguageRequests::served(const QString &projectPath) const
{
    std::lock_guard guard(lock_);
    return projects_.value(QDir::cleanPath(projectPath)).served;
}
