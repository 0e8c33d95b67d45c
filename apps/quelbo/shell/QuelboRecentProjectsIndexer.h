#pragma once

#include "QuelboProjectEntity.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>

#include "libs/platform/QuelboRecentProjectsIndex.h"

class QuelboRecentProjectStore;

// Keeps the search index of projects in step with the recent projects: at
// start and on every change of the recent projects it removes the indexed
// projects and indexes the current ones, and refreshes the shortcuts'
// project values. Requests during a pass fold into at most one more pass.
// Main thread only.
class QuelboRecentProjectsIndexer : public QObject {
    Q_OBJECT
public:
    static inline const QString indexName = QStringLiteral("QuelboProjects");
    static inline const QString entityType = QStringLiteral("QuelboProjectEntity");

    struct Services {
        std::unique_ptr<QuelboRecentProjectsIndex> index;                 // none: the named index "QuelboProjects"
        std::function<QList<QuelboProjectEntity>()> entities;         // none: every project entity
        std::function<void()> updateAppShortcutParameters;            // none: the shortcuts' refresh
        std::function<QuelboRecentProjectStore &()> recentProjects;   // none: the process-wide list
    };

    static QuelboRecentProjectsIndexer &shared();
    explicit QuelboRecentProjectsIndexer(Services services = {}, QObject *parent = nullptr);
    ~QuelboRecentProjectsIndexer() override;

    void start();
    void stop();
    void refresh();

    bool isStarted() const { return bool(projectsObserver_); }
    bool isRefreshing() const { return refreshTask_; }
    QuelboRecentProjectsIndex &index() const { return *services_.index; }
    // The index entry of a project: its title, description and date.
    static QuelboSearchableItem item(const QuelboProjectEntity &entity);

Q_SIGNALS:
    // A pass ended, logged as "refresh_succeeded" or "refresh_failed".
    void passFinished(bool succeeded);

private:
    void runRefreshLoop();
    void finishPass(bool succeeded);

    Services services_;
    QMetaObject::Connection projectsObserver_;
    bool refreshTask_ = false;
    bool refreshRequested_ = false;
};
