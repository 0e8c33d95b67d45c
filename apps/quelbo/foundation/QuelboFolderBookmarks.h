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
struct KelBookmarkModel {
    QString id;
    QString data; // Base64 of the bookmark record
    std::optional<QString> projectInstanceID;
    std::optional<QUrl> resolvedUrl; // in memory only, never written

    QJsonObject toJson() const;
    static std::optional<KelBookmarkModel> fromJson(const QJsonValue &value);
    bool operator==(const KelBookmarkModel &other) const { return id == other.id; }
};

inline size_t qHash(const KelBookmarkModel &model, size_t seed = 0) { return qHash(model.id, seed); }

// The archive document.
struct KelBookmarkCollectionModel {
    std::optional<int> schemaVersion = 1;
    QList<KelBookmarkModel> bookmarks;

    QJsonObject toJson() const;
    static std::optional<KelBookmarkCollectionModel> fromJson(const QByteArray &bytes, QString *error = nullptr);
};

enum class KelBookmarkStoreError {
    bookmarkTargetMissing,
    invalidBookmarkData,
    archiveURLMissing,
    archiveEncodingFailed,
    archiveWriteFailed,
    bookmarkUnreadable,
};

struct KelBookmarkError {
    KelBookmarkStoreError code;
    QString detail; // the path, identifier or underlying error text the message names
};

QString kelBookmarkErrorMessage(const KelBookmarkError &error);

// Bookmark data on this platform: a small JSON record of the folder's path,
// device and inode. Resolving gives the path while it exists, stale when the
// inode or device changed since the data was made.
namespace KelBookmarkData {
std::expected<QByteArray, KelBookmarkError> make(const QString &path, bool readOnly);
struct Resolved {
    QString path;
    bool stale = false;
};
std::expected<Resolved, KelBookmarkError> resolve(const QByteArray &data);
} // namespace KelBookmarkData

// The single keeper of folders chosen by the user: an archive of bookmarks
// with a backup, a stable identifier per folder and per project instance, and
// access bookkeeping per owner. Every operation holds one recursive lock, so
// it may be called from any thread.
class KelBookmark {
public:
    static KelBookmark &shared();

    KelBookmark();
    ~KelBookmark();
    KelBookmark(const KelBookmark &) = delete;
    KelBookmark &operator=(const KelBookmark &) = delete;

    // The lock callers take around a lookup followed by a refresh.
    QRecursiveMutex &lock() { return lock_; }

    void loadArchive(const QUrl &folder);
    std::optional<QString> bookmarkID(const QUrl &url);
    std::optional<KelBookmarkModel> bookmarkModel(const QString &id);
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
    QList<KelBookmarkModel> bookmarks();
    QSet<QString> scopeOwners(const QString &resolvedPath);
    QStringList activeScopePaths();
    int accessStartCount() const { return accessStarts_; }

private:
    struct ActiveScope {
        QUrl url;
        QSet<QString> owners;
    };
    struct Resolution {
        KelBookmarkModel record;
        bool renewed = false;
    };

    KelBookmarkCollectionModel readArchive();
    std::expected<void, KelBookmarkError> persist();
    std::expected<Resolution, KelBookmarkError> resolveRecord(KelBookmarkModel record);
    std::optional<QString> storeBookmark(const QUrl &url, const QByteArray &data, const std::optional<QString> &existingID);
    // Puts the record in the saved list (in its place, or last) and the lookup table.
    void storeRecord(const KelBookmarkModel &record);
    void startSecurityScope(const QString &bookmarkID, const QUrl &url);
    void stopSecurityScope(const QString &bookmarkID);
    void preserveCorruptArchive(const QString &path);
    void restrictPermissions(const QString &path);
    static std::optional<KelBookmarkCollectionModel> readDocument(const QString &path, QString *error);

    QRecursiveMutex lock_;
    std::optional<QUrl> bookmarkURL_;
    KelBookmarkCollectionModel collection_;
    QHash<QString, KelBookmarkModel> bookmarksByID_;
    QHash<QString, ActiveScope> activeScopesByPath_;
    QHash<QString, QString> activeScopePathByBookmarkID_;
    int accessStarts_ = 0;
};
