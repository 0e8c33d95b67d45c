/*
 * Refreshes the project snapshot in two asynchronous steps: fetch the Helper's answers, then have
 * the store build a snapshot from them in the background. Requests are numbered, and one refresh
 * runs at a time; calls made meanwhile only raise the requested number, and the running refresh
 * starts over when it notices. Activity values are kept apart and just announced when they change.
 */
#include "QuelboProjectStatusController.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "libs/utilities/QuelboFuture.h"

#include <QUrl>

QuelboProjectStatusController::QuelboProjectStatusController(QuelboProjectStore &store, Fetch fetch,
                                                             QuelboProjectStore::EmbeddedRuntime embedded, QObject *parent)
    : QObject(parent), store_(store), fetch_(std::move(fetch)), embedded_(std::move(embedded))
{
}

QuelboProjectStatusController::Fetch QuelboProjectStatusController::helperFetch(QuelboHelperClient &client)
{
    return [&client](const std::optional<QString> &root, const std::optional<QString> &customPath) {
        // root and customPath are copied, since the work may run after the caller's values are
        // gone. The client is held by reference and must outlive both the returned function and
        // its running work.
        return client.async([&client, root, customPath]() {
            QuelboProjectStatusAnswers answers;
            answers.status = client.status();
            // Without a connected Helper or a project root the environment is not asked for, and
            // the answer carries the status alone.
            if (!answers.status || !answers.status->isConnected() || !root)
                return answers;
            const auto environment = client.environment().projectEnvironment(QUrl::fromLocalFile(*root), false, customPath);
            // A failed environment request leaves that field unset but keeps the status.
            if (environment)
                answers.environment = *environment;
            return answers;
        });
    };
}

void QuelboProjectStatusController::setActivity(const QuelboProjectStatusActivity &activity)
{
    // Setting an equal value emits nothing, so a host may pass the same activity repeatedly.
    if (activity == activity_)
        return;
    activity_ = activity;
    Q_EMIT activityChanged();
}

quint64 QuelboProjectStatusController::refreshStatus()
{
    ++requestedGeneration_;
    if (!running_)
        startRefresh();
    // The number lets a caller tell whether a later snapshot covers its request: one with the same
    // or a higher generation does.
    return requestedGeneration_;
}

void QuelboProjectStatusController::startRefresh()
{
    const quint64 generation = requestedGeneration_;
    running_ = generation;
    // Root and custom path are read again at each start, so a restarted refresh works with the
    // store's current settings.
    const std::optional<QString> root = store_.projectRootURL();
    const std::optional<QString> customPath = store_.validatedCustomInterpreterPath();
    const QFuture<QuelboProjectStatusAnswers> answers = fetch_(root, customPath);
    // A fetch that fails outright still gives a snapshot, without the Helper.
    QuelboFuture::whenFinished(answers, this, [this, generation](const QFuture<QuelboProjectStatusAnswers> &finished) {
        finishRefresh(generation, finished.resultCount() > 0 ? finished.result() : QuelboProjectStatusAnswers{});
    });
}

void QuelboProjectStatusController::finishRefresh(quint64 generation, const QuelboProjectStatusAnswers &answers)
{
    // Requests 2 and 3 made while 1 is fetching lead to one new run for 3, and the answers for 1
    // are dropped. running_ stays set throughout, so no second refresh can start beside it.
    if (generation < requestedGeneration_) {
        startRefresh();
        return;
    }
    // The folder scan can take long in a big project: it runs on the project
    // pool, and the refresh counts as running until the snapshot is here.
    const QFuture<QuelboProjectSnapshot> built = store_.snapshotInBackground(answers.status, answers.environment, embedded_);
    QuelboFuture::whenFinished(built, this, [this, generation](const QFuture<QuelboProjectSnapshot> &finished) {
        // Cleared before the signal below, so a slot that calls refreshStatus starts a new run
        // instead of only raising the number.
        running_.reset();
        if (generation < requestedGeneration_ || finished.resultCount() == 0) {
            startRefresh();
            return;
        }
        // The snapshot and its generation are stored before the signal, so receivers that read
        // them back see matching values.
        snapshot_ = finished.result();
        snapshotGeneration_ = generation;
        Q_EMIT snapshotChanged(*snapshot_);
    });
}
