/*
 * Runs a loop in which refresh() requests a timeline, apply() shows it and starts the timer, and
 * the timer calls refresh() again. The timer first starts when a timeline is applied.
 */
#include "QuelboWidgetHost.h"

#include "apps/widgets/QuelboWidgetStateWatcher.h"

QuelboWidgetHost::QuelboWidgetHost(const std::optional<QString> &statePath, QObject *parent)
    : QObject(parent), statePath_(statePath)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &QuelboWidgetHost::refresh);
    if (statePath_) {
        watcher_ = std::make_unique<QuelboWidgetStateWatcher>(*statePath_);
        connect(watcher_.get(), &QuelboWidgetStateWatcher::changed, this, &QuelboWidgetHost::refresh);
    }
}

// Defined here because destroying watcher_ needs the complete watcher type, which the header only
// declares.
QuelboWidgetHost::~QuelboWidgetHost() = default;

void QuelboWidgetHost::addView(QuelboWidgetView *view) { views_.append(view); }

void QuelboWidgetHost::refresh()
{
    QuelboWidgetProvider::requestTimeline(statePath_, this, [this](const QuelboWidgetTimeline &timeline) { apply(timeline); });
}

void QuelboWidgetHost::apply(const QuelboWidgetTimeline &timeline)
{
    for (const QPointer<QuelboWidgetView> &view : std::as_const(views_))
        if (view)
            view->setEntry(timeline.entry);
    nextRefresh_ = timeline.refreshAfter;
    // A timer follows the clock only while the machine is awake, so a
    // refresh after sleep may come late; it never comes early.
    const qint64 wait = std::max<qint64>(0, QDateTime::currentDateTime().msecsTo(timeline.refreshAfter));
    // Starting a running timer restarts it, so a refresh caused by the state file replaces the
    // pending one. A timeline due in 30 minutes that arrives 2 seconds late waits 1,798,000 ms.
    timer_.start(std::chrono::milliseconds(wait));
    Q_EMIT refreshed(timeline.entry);
}
