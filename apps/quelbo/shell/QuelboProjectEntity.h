#pragma once

#include "apps/quelbo/project/QuelboRecentProjectStore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QuelboFolderBookmarks;
class QuelboProjectCatalogStore;

// Where project entities come from; empty members are the process-wide stores.
struct QuelboProjectEntitySources {
    QuelboRecentProjectStore *recentProjects = nullptr;
    QuelboProjectCatalogStore *catalog = nullptr;
    QuelboFolderBookmarks *bookmarks = nullptr;
};

// One recent project as the intents, their shortcuts and the search index
// see it: identified by the project instance identifier kept with its
// folder's bookmark, so it stays valid across launches. A snapshot; every
// list is built anew from the stores. Main thread only.
struct QuelboProjectEntity {
    QString id;
    QString name;            // "Project Name": the folder's last path component
    QDateTime lastOpenedAt;  // "Last Opened": from the catalog, else the distant past

    static inline const QString typeDisplayName = QStringLiteral("Python Project");
    static inline const QString typeNumericFormat = QStringLiteral("%lld Python projects");
    static inline const QString subtitle = QStringLiteral("Python project");
    static inline const QString symbol = QStringLiteral("folder");
    static inline const QString nameTitle = QStringLiteral("Project Name");
    static inline const QString lastOpenedTitle = QStringLiteral("Last Opened");

    // The date of a project the catalog has no date for.
    static QDateTime distantPast();
    // The instance's title: its name as it is.
    QString displayTitle() const { return name; }

    // The recent projects that have a bookmark record, in recent order
    // (most recently opened first); never fails.
    static QList<QuelboProjectEntity> allEntities(const QuelboProjectEntitySources &sources = {});
    // The recent project whose instance identifier is exactly `id`.
    static std::optional<QuelboRecentProject> recentProject(const QString &id,
                                                            const QuelboProjectEntitySources &sources = {});

    bool operator==(const QuelboProjectEntity &) const = default;
};

// The lookups of project entities: by identifier, by text and the
// suggestions. Each builds the list anew; results keep the list's order.
struct QuelboProjectEntityQuery {
    QuelboProjectEntitySources sources;

    QList<QuelboProjectEntity> entities(const QStringList &identifiers) const;
    // Names containing the text, ignoring case and diacritics; an empty text
    // matches every project. Identifiers and dates are not searched.
    QList<QuelboProjectEntity> entitiesMatching(const QString &text) const;
    QList<QuelboProjectEntity> suggestedEntities() const;

    // Folded for the containment test: decomposed, marks dropped, case-folded.
    static QString folded(const QString &text);
};
