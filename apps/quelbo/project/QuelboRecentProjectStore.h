#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class QuelboProjectCatalogStore;

// One recent project: its bookmark identifier and its folder (a local path).
struct QuelboRecentProject {
    QString bookmarkID;
    QString url;
    bool operator==(const QuelboRecentProject &) const = default;
};

// The process-wide list of opened project folders, most recent first, kept as
// bookmark identifiers. The project catalog is the primary store; the
// user-defaults list mirrors it and is used alone only when the catalog has
// nothing. Every change is announced with changed(). Main thread.
class QuelboRecentProjectStore final : public QObject {
    Q_OBJECT
public:
    static inline const QString defaultsKey = QStringLiteral("Quelbo.RecentProjectBookmarkIDs");
    static inline const QString starterProjectsVersionKey = QStringLiteral("Quelbo.StarterProjectsRegistrationVersion");
    static const QSet<QString> &retiredStarterProjectNames();

    static QuelboRecentProjectStore &shared();
    // A store over the given catalog (the process-wide one for shared()).
    explicit QuelboRecentProjectStore(QuelboProjectCatalogStore &catalog, QObject *parent = nullptr);

    QStringList bookmarkIDs() const { return bookmarkIDs_; }
    // Only folders that exist now.
    QList<QuelboRecentProject> recentProjects() const;
    QString noteOpened(const QString &folderPath);
    void remove(const QString &bookmarkID);
    // The innermost recent project holding the file.
    std::optional<QuelboRecentProject> project(const QString &containingFilePath) const;
    QList<QuelboRecentProject> projects(const QStringList &forBookmarkIDs) const;
    std::optional<QString> resolvedURL(const QString &bookmarkID) const;
    // Once at launch: the folders of the older sidebar list ("folders3.json").
    void importLegacyFolders(const std::optional<QString> &sidebarFolderPath);
    // Once at launch, after the legacy import.
    void registerStarterProjects(const QStringList &folderPaths);

    static QStringList uniquedPreservingOrder(const QStringList &list);

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> resolve(const QString &bookmarkID, bool requireFolder) const;
    void persistAndNotify();

    QuelboProjectCatalogStore &catalog_;
    QStringList bookmarkIDs_;
};
