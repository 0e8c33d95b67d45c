/*
 * Hands each notice to the presenter, or queues it until one is set. record() and setPresenter()
 * share the queue and the presenter under one lock, and both call the presenter after releasing
 * it.
 */
#include "QuelboSetAsideNotices.h"

#include <QFileInfo>
#include <QMutex>
#include <QStringList>

namespace QuelboSetAsideNotices {

namespace {

QMutex lock;
QStringList waiting;
std::function<void(const QString &)> presenter;

} // namespace

QString message(const QString &filePath, const QString &copyPath)
{
    return QStringLiteral("Quelbo couldn\u2019t read \u201c%1\u201d and started it over. The unreadable file was kept as \u201c%2\u201d.")
        .arg(QFileInfo(filePath).fileName(), copyPath);
}

void record(const QString &filePath, const QString &copyPath)
{
    const QString text = message(filePath, copyPath);
    std::function<void(const QString &)> present;
    {
        QMutexLocker locker(&lock);
        if (!presenter) {
            waiting.append(text);
            return;
        }
        // Copied so that the call needs no lock: the mutex is not recursive, and a presenter that
        // itself records a notice would deadlock.
        present = presenter;
    }
    present(text);
}

void setPresenter(std::function<void(const QString &message)> present)
{
    QStringList pending;
    {
        QMutexLocker locker(&lock);
        presenter = present;
        if (!presenter)
            return;
        // Emptying the queue under the lock keeps a second call from presenting the same notices.
        pending.swap(waiting);
    }
    for (const QString &text : pending)
        present(text);
}

} // namespace QuelboSetAsideNotices
