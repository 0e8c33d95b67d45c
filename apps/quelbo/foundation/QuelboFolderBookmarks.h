#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QRecursiveMutex>
#include <QSet>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

// One stored bookmark. Identity is `id` alone.
struct QuelboFolderBookmark {
    QString id;
    QString data; // Base64 of the bookmark record
    std::optional<QString> projectInstanceID;
    std::optional<QUrl> resolvedUrl; // in memory only, never written

    QJsonObject toJson() const;
    static std::optional<QuelboFolderBookmark> fromJson(const QJsonValue &value);
    bool operator==(const QuelboFolderBookmark &other) const { return id == other.id; }
};

inline size_t qHash(const QuelboFolderBookmark &model, size_t seed = 0) { return qHash(model.id, seed); }

// The archive document.
struct QuelboFolderBookmarkArchive {
    std::optional<int> schemaVersion = 1;
    QList<QuelboFolderBookmark> bookmarks;

    QJsonObject toJson() const;
    static std::optional<QuelboFolderBookmarkArchive> fromJson(const QByteArray &bytes, QString *error = nullptr);
};

enum class QuelboFolderBookmarkStoreError {
    bookmarkTargetMissing,
    invalidBookmarkData,
    archiveURLMissing,
    archiveEncodingFailed,
    archiveWriteFailed,
    bookmarkUnreadable,
};

struct QuelboFolderBookmarkError {
    QuelboFolderBookmarkStoreError code;
    QString detail; // the path, identifier or underlying error text the message names
};

QString folderBookmarkErrorMessage(const QuelboFolderBookmarkError &error);

// Bookmark data on this platform: a small JSON record of the folder's path,
// device and inode. Resolving gives the path while it exists, stale when the
// inode or device changed since the data was made.
namespace QuelboFolderBookmarkData {
std::expected<QByteArray, QuelboFolderBookmarkError> make(const QString &path, bool readOnly);
struct Resolved {
    QString path;
    bool stale = false;
};
std::expected<Resolved, QuelboFolderBookmarkError> resolve(const QByteArray &data);
} // namespace QuelboFolderBookmarkData

// The single keeper of folders chosen by the user: an archive of bookmarks
// with a backup, a stable identifier per folder and per project instance, and
// access bookkeeping per owner. Every operation holds one recursive lock, so
// it may be called from any thread.
class QuelboFolderBookmarks {
public:
    static QuelboFolderBookmarks &shared();

    QuelboFolderBookmarks();
    ~QuelboFolderBookmarks();
    QuelboFolderBookmarks(const QuelboFolderBookmarks &) = delete;
    QuelboFolderBookmarks &operator=(const QuelboFolderBookmarks &) = delete;

    // The lock callers take around a lookup followed by a refresh.
    QRecursiveMutex &lock() { return lock_; }

    void loadArchive(const QUrl &folder);
    std::optional<QString> bookmarkID(const QUrl &url);
    std::optional<QuelboFolderBookmark> bookmarkModel(const QString &id);
    std::optional<QString> createBookmark(const QUrl &url, const std::optional<QString> &existingID = std::nullopt,
                                          bool readOnly = false);
    std::optional<QString> projectInstanceID(const QString &bookmarkID);
    void stopAllSecurityScopes();

    // The identifier a folder's URL gets: Base64 of its standardized URL text.
    static QString derivedIdentifier(const QUrl &url);
    // Standardized, symbolic links resolved; the test of "the same folder".
    static QString resolvedPath(const QUrl &url);

    // For inspection by callers and tests.
    std::optional<QUrl> archiveURL();
    QList<QuelboFolderBookmark> bookmarks();
    QSet<QString> scopeOwners(const QString &resolvedPath);
    QStringList activeScopePaths();
    int accessStartCount() const { return accessStarts_; }

private:
    struct ActiveScope {
        QUrl url;
        QSet<QString> owners;
    };
    struct Resolution {
        QuelboFolderBookmark record;
        bool renewed = false;
    };

    QuelboFolderBookmarkArchive readArchive();
    std::expected<void, QuelboFolderBookmarkError> persist();
    std::expected<Resolution, QuelboFolderBookmarkError> resolveRecord(QuelboFolderBookmark record);
    std::optional<QString> storeBookmark(const QUrl &url, const QByteArray &data, const std::optional<QString> &existingID);
    // Puts the record in the saved list (in its place, or last) and the lookup table.
    void storeRecord(const QuelboFolderBookmark &record);
    void startSecurityScope(const QString &bookmarkID, const QUrl &url);
    void stopSecurityScope(const QString &bookmarkID);
    void preserveCorruptArchive(const QString &path);
    void restrictPermissions(const QString &path);
    static std::optional<QuelboFolderBookmarkArchive> readDocument(const QString &path, QString *error);

    QRecursiveMutex lock_;
    std::optional<QUrl> bookmarkURL_;
    QuelboFolderBookmarkArchive collection_;
    QHash<QString, QuelboFolderBookmark> bookmarksByID_;
    QHash<QString, ActiveScope> activeScopesByPath_;
    QHash<QString, QString> activeScopePathByBookmarkID_;
    int accessStarts_ = 0;
    // What both files hold, as the last write (or this start) found them:
    // storing the same records again (each start loads the archive and
    // re-creates the bookmarks of the folders it opens) writes nothing while
    // the files are still those.
    struct Persisted {
        QByteArray bytes;
        QByteArray primaryStat, backupStat;
    };
    std::optional<Persisted> persisted_;
};
