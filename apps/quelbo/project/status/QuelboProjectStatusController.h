#pragma once

#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/project/QuelboProjectTask.h"
#include "apps/quelbo/project/status/QuelboRunConfigurationPresentation.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <optional>

class QuelboHelperClient;

// Which long operation on the project is under way; the strip and the
// overview read these and never change them themselves.
struct QuelboProjectStatusActivity {
    bool isCreatingVirtualEnvironment = false;
    bool isInstallingProjectDependencies = false;
    bool isRunningRunConfiguration = false;
    bool isStoppingRunConfiguration = false;
    std::optional<QuelboProjectTask> runningProjectTask;
    bool isStoppingProjectTask = false;

    // The values the run and task blockers weigh.
    QuelboProjectActivity blockerActivity() const
    {
        return {isRunningRunConfiguration, runningProjectTask, isStoppingProjectTask, isCreatingVirtualEnvironment,
                isInstallingProjectDependencies};
    }
    // Something runs that the strip shows a busy indicator for (a stop
    // request alone does not count).
    bool isBusy() const
    {
        return isCreatingVirtualEnvironment || isInstallingProjectDependencies || isRunningRunConfiguration ||
               runningProjectTask.has_value();
    }

    bool operator==(const QuelboProjectStatusActivity &) const = default;
};

// What a refresh learns from the Helper: its status reply and, only when it
// is connected and the project has a folder, the project's environment.
struct QuelboProjectStatusAnswers {
    std::optional<QuelboProjectStore::HelperStatus> status;
    std::optional<QuelboProjectStore::ProjectEnvironment> environment;
};

// Keeps the latest snapshot of one window's project with the activity values
// and refreshes it from the Helper and the project store.
//
// One refresh runs at a time. A request that arrives while one is under way
// is remembered; when the running one finishes, its answers are dropped
// (the world may have changed since they were asked for) and a fresh refresh
// starts. So the stored snapshot always comes from the newest request, and an
// older refresh never overwrites a newer snapshot.
class QuelboProjectStatusController final : public QObject {
    Q_OBJECT
public:
    // Asks the Helper off the main thread. The root and the validated custom
    // interpreter path are taken from the store when the refresh starts.
    using Fetch = std::function<QFuture<QuelboProjectStatusAnswers>(const std::optional<QString> &root,
                                                                    const std::optional<QString> &customInterpreterPath)>;

    QuelboProjectStatusController(QuelboProjectStore &store, Fetch fetch, QuelboProjectStore::EmbeddedRuntime embedded,
                                  QObject *parent = nullptr);

    // The fetch over a real Helper client: status (3 s), then the environment
    // without creating a .venv (3 s); a failing environment request is left out.
    static Fetch helperFetch(QuelboHelperClient &client);

    QuelboProjectStore &store() const { return store_; }
    const std::optional<QuelboProjectSnapshot> &snapshot() const { return snapshot_; }
    const QuelboProjectStatusActivity &activity() const { return activity_; }
    // Replaces the activity values; views are told when anything changed.
    void setActivity(const QuelboProjectStatusActivity &activity);

    // Asks for a new snapshot; returns the request's generation.
    quint64 refreshStatus();
    bool isRefreshing() const { return running_.has_value(); }
    // The generation of the stored snapshot (0 before the first).
    quint64 snapshotGeneration() const { return snapshotGeneration_; }

Q_SIGNALS:
    void snapshotChanged(const QuelboProjectSnapshot &snapshot);
    void activityChanged();

private:
    void startRefresh();
    void finishRefresh(quint64 generation, const QuelboProjectStatusAnswers &answers);

    QuelboProjectStore &store_;
    Fetch fetch_;
    QuelboProjectStore::EmbeddedRuntime embedded_;
    std::optional<QuelboProjectSnapshot> snapshot_;
    QuelboProjectStatusActivity activity_;
    quint64 requestedGeneration_ = 0;
    std::optional<quint64> running_;
    quint64 snapshotGeneration_ = 0;
};
