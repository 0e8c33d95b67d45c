/*
 * Merges two sources, the local language server pool and the Helper, into one start time for the
 * running analysis. The pool reports changes by callback, which leads to take(); the Helper has to
 * be polled, and its answers go through setHelperSince(). Both update the shared one-second tick,
 * which runs while either source analyses and emits changed() so that the shown time advances.
 * Separately, the window's in-use state is passed to the pool and, once the Helper serves the
 * project, to the Helper.
 */
#include "QuelboCheckerActivityModel.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperLanguageClient.h"
#include "apps/quelbo/helper_client/QuelboHelperLanguageRequests.h"
#include "apps/quelbo/foundation/QuelboCheckerStatusText.h"
#include "libs/language_server/QuelboLanguageServerPool.h"
#include "libs/utilities/QuelboFuture.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

QuelboCheckerActivityModel::QuelboCheckerActivityModel(const QString &projectPath, QuelboHelperClient &helper,
                                                       QObject *parent)
    : QObject(parent)
    , projectPath_(QDir::cleanPath(projectPath))
    , helper_(&helper)
{
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this, &QuelboCheckerActivityModel::changed);
    helperPoll_.setInterval(helperPollInterval);
    connect(&helperPoll_, &QTimer::timeout, this, &QuelboCheckerActivityModel::pollHelper);
    helperInUse_.setInterval(helperInUseInterval);
    connect(&helperInUse_, &QTimer::timeout, this, [this] { tellHelperInUse(true); });
    connect(&QuelboHelperLanguageRequests::shared(), &QuelboHelperLanguageRequests::changed, this,
            &QuelboCheckerActivityModel::helperRequestsChanged);
    // The pool tells on its own thread; the model takes it in on its own.
    const QPointer<QuelboCheckerActivityModel> self(this);
    // The callback captures the project path by value, so on the pool's thread it never reads the
    // model's members.
    watch_ = QuelboLanguageServerPool::shared().watchActivity([self, project = projectPath_](const QString &changed) {
        if (changed != project)
            return;
        // Posted to the application object because the model may be gone by then; the guarded
        // pointer is checked only when the call runs there.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self] {
            if (self)
                self->take();
        }, Qt::QueuedConnection);
    });
    // Reads the state after the watch is in place, so an analysis already running, or one starting
    // in between, is not missed.
    take();
}

QuelboCheckerActivityModel::~QuelboCheckerActivityModel()
{
    // A call already queued can still arrive after this; it finds the guarded pointer null and
    // does nothing.
    QuelboLanguageServerPool::shared().stopWatchingActivity(watch_);
}

std::optional<std::chrono::steady_clock::time_point> QuelboCheckerActivityModel::analysingSince() const
{
    // With both analysing, the earlier start counts: 8 s locally and 3 s in the Helper shows 8 s.
    if (localSince_ && helperSince_)
        return std::min(*localSince_, *helperSince_);
    return localSince_ ? localSince_ : helperSince_;
}

std::optional<QString> QuelboCheckerActivityModel::statusText() const
{
    const auto since = analysingSince();
    if (!since)
        return std::nullopt;
    using namespace std::chrono;
    return QuelboCheckerStatusText::analysing(duration_cast<milliseconds>(steady_clock::now() - *since));
}

void QuelboCheckerActivityModel::setWindowInUse(bool inUse)
{
    QuelboLanguageServerPool::shared().setProjectInUse(projectPath_, inUse);
    // Remembered even if the Helper is not told now, so helperRequestsChanged() can tell it once
    // it begins to serve the project.
    windowInUse_ = inUse;
    if (inUse) {
        tellHelperInUse(true);
    } else {
        helperInUse_.stop();
        // A Helper that was never told the window is in use need not hear that it no longer is.
        if (helperToldInUse_)
            tellHelperInUse(false);
    }
}

void QuelboCheckerActivityModel::tellHelperInUse(bool inUse)
{
    // Never the request that starts a Helper: only one that serves the
    // project's language requests keeps a server of it.
    if (inUse && !QuelboHelperLanguageRequests::shared().served(projectPath_))
        return;
    if (inUse && helperInUse_.isActive() && helperToldInUse_)
        return;  // told within the minute; the timer tells again
    helperToldInUse_ = inUse;
    if (inUse)
        helperInUse_.start();
    (void)helper_->transport().dataAsync(helper_->language().inUseRequest(projectPath_, inUse));
}

void QuelboCheckerActivityModel::helperRequestsChanged(const QString &projectPath)
{
    if (projectPath != projectPath_)
        return;
    // A project the Helper has just begun to serve, its window in use.
    if (windowInUse_ && !helperToldInUse_)
        tellHelperInUse(true);
    // Polls at once instead of waiting for the first timer interval; the isActive() check keeps
    // further requests from restarting a running poll.
    if (QuelboHelperLanguageRequests::shared().unanswered(projectPath_) > 0 && !helperPoll_.isActive()) {
        helperPoll_.start();
        pollHelper();
    }
}

void QuelboCheckerActivityModel::pollHelper()
{
    // One question at a time: if a reply takes 3 s, the timer's calls in between are skipped.
    if (helperPollInFlight_)
        return;
    // Polling goes on after the last request is answered while the Helper was last seen analysing;
    // otherwise its end would go unnoticed and the time would count on.
    if (QuelboHelperLanguageRequests::shared().unanswered(projectPath_) == 0 && !helperSince_) {
        helperPoll_.stop();
        return;
    }
    helperPollInFlight_ = true;
    QuelboFuture::then(helper_->transport().dataAsync(helper_->language().activityRequest(projectPath_)), this,
                       [this](const QuelboHelperTransportResult &reply) {
                           helperPollInFlight_ = false;
                           using namespace std::chrono;
                           // Two levels: the outer tells whether there is an answer, the inner
                           // whether an analysis runs. A span of 8 s puts the start 8 s before
                           // now.
                           const auto analysing = QuelboHelperLanguageClient::activityResult(reply);
                           // A Helper that cannot say is taken as not analysing: the
                           // waiting request shows its own wait.
                           if (analysing && *analysing)
                               setHelperSince(steady_clock::now() - **analysing);
                           else
                               setHelperSince(std::nullopt);
                           if (QuelboHelperLanguageRequests::shared().unanswered(projectPath_) == 0 && !helperSince_)
                               helperPoll_.stop();
                       });
}

void QuelboCheckerActivityModel::setHelperSince(std::optional<std::chrono::steady_clock::time_point> since)
{
    // Each answer measures the span afresh; a second's jitter would make the
    // shown count step back.
    if (since && helperSince_ && std::chrono::abs(*since - *helperSince_) < std::chrono::seconds(2))
        since = helperSince_;
    if (since == helperSince_)
        return;
    // Must be read before helperSince_ changes, to tell whether the combined state flips.
    const bool was = analysingSince().has_value();
    helperSince_ = since;
    // If the Helper stops while the local server still analyses, no signal is sent here; the next
    // tick brings the new time.
    if (analysingSince().has_value() != was || since)
        Q_EMIT changed();
    if (analysingSince())
        tick_.start();
    else
        tick_.stop();
}

void QuelboCheckerActivityModel::take()
{
    // Asks the pool for its present state instead of carrying it in the callback, so several
    // queued calls settle on the latest, and those that find no change return.
    const auto since = QuelboLanguageServerPool::shared().activity(projectPath_).analysingSince;
    if (since == localSince_)
        return;
    localSince_ = since;
    // Looks at both sources, so the tick keeps running when the local server finishes before the
    // Helper.
    if (analysingSince())
        tick_.start();
    else
        tick_.stop();
    Q_EMIT changed();
}
