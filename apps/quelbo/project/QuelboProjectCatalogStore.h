#pragma once

#include "apps/quelbo/project/QuelboProjectCatalogRecord.h"

#include <functional>

// What the catalog needs of the bookmark store, kept at a narrow seam so the
// catalog does not depend on how bookmarks are stored.
struct QuelboCatalogBookmarkAccess {
    // The project instance identifier of a bookmark (made on first request),
    // or nothing when the bookmark store has no such record. Called with the
    // bookmark store's lock held, as that store requires.
    std::function<std::optional<QString>(const QString &bookmarkID)> projectInstanceID;
    // The folder a bookmark resolved to at load time, or nothing.
    std::function<std::optional<QString>(const QString &bookmarkID)> resolvedPath;
};

// The list of project folders the user has opened, kept in catalog.json in
// the "Projects" folder. Used from one thread at a time.
class QuelboProjectCatalogStore {
public:
    // `projectsFolder` is absent until the Application Support layout exists.
    QuelboProjectCatalogStore(std::optional<QString> projectsFolder, QuelboCatalogBookmarkAccess bookmarks);

    const QuelboProjectCatalogDocument &document() const { return document_; }
    std::optional<QString> filePath() const;

    QList<QuelboProjectCatalogRecord> bookmarkedRecords() const;
    void recordOpenedProject(const QString &bookmarkID, const QString &rootPath, const QDateTime &openedAt);
    void markUnbookmarked(const QString &bookmarkID);
    void importBookmarkIDs(const QStringList &bookmarkIDs);
    void save();

private:
    void load();

    std::optional<QString> projectsFolder_;
    QuelboCatalogBookmarkAccess bookmarks_;
    QuelboProjectCatalogDocument document_;
    // The file on disk could not be read by this version; it is copied aside
    // before the first save replaces it.
    bool unreadableFileOnDisk_ = false;
};
