/*
 * Keeps the ordered list of recently opened project folders and turns its bookmark identifiers
 * into paths. The constructor merges the settings list with the catalog; after that bookmarkIDs_
 * is the working copy, and changes to it end in persistAndNotify, which writes the settings and
 * emits the signal. Opening and removing a project also update the catalog, because the next
 * construction prefers its records. At launch the legacy import has to run before the starter
 * projects are registered, since it does nothing once the list has entries.
 */
#include "apps/quelbo/project/QuelboRecentProjectStore.h"
#include "libs/platform/QuelboStateFile.h"

#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "apps/quelbo/foundation/QuelboOutlineItem.h"
#include "apps/quelbo/project/QuelboProjectCatalogStore.h"
#include "apps/quelbo/project/QuelboProjectStorage.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>

namespace {

// The lock covers only the lookup and is released on return, so noteOpened no longer holds it when
// it goes on to create the bookmark.
std::optional<QString> existingBookmarkID(const QString &path)
{
    QuelboFolderBookmarks &bookmarks = QuelboFolderBookmarks::shared();
    QMutexLocker locker(&bookmarks.lock());
    return bookmarks.bookmarkID(QUrl::fromLocalFile(path));
}

std::optional<QString> bookmarkResolvedPath(const QString &bookmarkID)
{
    QuelboFolderBookmarks &bookmarks = QuelboFolderBookmarks::shared();
    QMutexLocker locker(&bookmarks.lock());
    const auto model = bookmarks.bookmarkModel(bookmarkID);
    if (!model || !model->resolvedUrl)
        return std::nullopt;
    return QDir::cleanPath(model->resolvedUrl->toLocalFile());
}

// Entries that are not strings are skipped, so one bad element does not cost the rest of the list.
QStringList storedList()
{
    QStringList list;
    for (const QJsonValue v : QuelboSettingsStore::standard().value(QuelboRecentProjectStore::defaultsKey).toArray())
        if (v.isString())
            list << v.toString();
    return list;
}

} // namespace

const QSet<QString> &QuelboRecentProjectStore::retiredStarterProjectNames()
{
    static const QSet<QString> names = {QStringLiteral("01_Saluto_Personale"), QStringLiteral("02_Indovina_Numero"),
                                        QStringLiteral("03_Quiz_Python"), QStringLiteral("04_Gestore_Spese"),
                                        QStringLiteral("05_Analisi_Voti")};
    return names;
}

QuelboRecentProjectStore &QuelboRecentProjectStore::shared()
{
    // Allocated once and never deleted, so the object stays usable while other static objects are
    // torn down at exit.
    static QuelboRecentProjectStore *store = new QuelboRecentProjectStore(quelboSharedProjectCatalogStore());
    return *store;
}

QStringList QuelboRecentProjectStore::uniquedPreservingOrder(const QStringList &list)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString &s : list)
        if (!seen.contains(s)) {
            seen.insert(s);
            result << s;
        }
    return result;
}

QuelboRecentProjectStore::QuelboRecentProjectStore(QuelboProjectCatalogStore &catalog, QObject *parent)
    : QObject(parent), catalog_(catalog)
{
    // Read before the catalog is touched, because the list serves three purposes: import,
    // tie-breaking and fallback.
    const QStringList stored = storedList();
    catalog_.importBookmarkIDs(stored);
    // The catalog keeps whole seconds, so projects opened within one second
    // tie; the mirrored list, written after every change, knows their order.
    auto records = catalog_.bookmarkedRecords();
    auto rank = [&stored](const QString &id) {
        // An identifier missing from the stored list ranks behind all listed ones. With stored [B,
        // A] and equal times for A, B and C, the order becomes B, A, C.
        const qsizetype at = stored.indexOf(id);
        return at < 0 ? stored.size() : at;
    };
    std::stable_sort(records.begin(), records.end(), [&](const auto &a, const auto &b) {
        if (a.lastOpenedAt != b.lastOpenedAt)
            return a.lastOpenedAt > b.lastOpenedAt;
        return rank(a.bookmarkID) < rank(b.bookmarkID);
    });
    QStringList fromCatalog;
    for (const auto &record : records)
        fromCatalog << record.bookmarkID;
    bookmarkIDs_ = uniquedPreservingOrder(fromCatalog.isEmpty() ? stored : fromCatalog);
}

// Tries the bookmark store first and then reads the identifier itself as a Base64 file URL. The
// second way demands an existing folder whatever requireFolder says; the first checks only when
// asked.
std::optional<QString> QuelboRecentProjectStore::resolve(const QString &bookmarkID, bool requireFolder) const
{
    std::optional<QString> candidate = bookmarkResolvedPath(bookmarkID);
    if (!candidate) {
        // An identifier made without the bookmark store names its URL itself.
        const auto decodedID =
            QByteArray::fromBase64Encoding(bookmarkID.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decodedID || decodedID.decoded.isEmpty())
            return std::nullopt;
        const QByteArray bytes = decodedID.decoded;
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(bytes);
        // The bytes are decoded when the result is turned into a QString, so the error state can
        // be read only after that line.
        if (decoder.hasError())
            return std::nullopt;
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            return std::nullopt;
        const QString path = QDir::cleanPath(url.toLocalFile());
        if (!QFileInfo(path).isDir())
            return std::nullopt;
        return path;
    }
    if (requireFolder && !QFileInfo(*candidate).isDir())
        return std::nullopt;
    return candidate;
}

std::optional<QString> QuelboRecentProjectStore::resolvedURL(const QString &bookmarkID) const
{
    return resolve(bookmarkID, false);
}

// Entries whose folder is gone are left out of the result but stay in bookmarkIDs_, so a project
// on a drive that is mounted again reappears.
QList<QuelboRecentProject> QuelboRecentProjectStore::recentProjects() const
{
    QList<QuelboRecentProject> projects;
    for (const QString &id : bookmarkIDs_)
        if (auto path = resolve(id, true))
            projects.append({id, *path});
    return projects;
}

// The settings are written before the signal, so a listener that reads them sees the new list.
void QuelboRecentProjectStore::persistAndNotify()
{
    QuelboSettingsStore::standard().setValue(defaultsKey, QJsonArray::fromStringList(bookmarkIDs_));
    Q_EMIT changed();
}

// Reuses the identifier the folder already has, so that reopening it moves the entry instead of
// adding a second one. If no bookmark can be created or found, an identifier derived from the URL
// is used, and the project is still recorded.
QString QuelboRecentProjectStore::noteOpened(const QString &folderPath)
{
    const QString path = QDir::cleanPath(folderPath);
    const QUrl url = QUrl::fromLocalFile(path);
    auto id = QuelboFolderBookmarks::shared().createBookmark(url, existingBookmarkID(path), false);
    if (!id)
        id = existingBookmarkID(path);
    if (!id)
        id = QuelboFolderBookmarks::derivedIdentifier(url);
    // Removing first keeps the identifiers unique: opening C in [A, B, C] gives [C, A, B].
    bookmarkIDs_.removeAll(*id);
    bookmarkIDs_.prepend(*id);
    catalog_.recordOpenedProject(*id, path, QDateTime::currentDateTimeUtc());
    persistAndNotify();
    return *id;
}

void QuelboRecentProjectStore::remove(const QString &bookmarkID)
{
    bookmarkIDs_.removeAll(bookmarkID);
    // Without this the record would still count as bookmarked and the project could return at the
    // next construction.
    catalog_.markUnbookmarked(bookmarkID);
    persistAndNotify();
}

std::optional<QuelboRecentProject> QuelboRecentProjectStore::project(const QString &containingFilePath) const
{
    const QString p = QDir::cleanPath(containingFilePath);
    std::optional<QuelboRecentProject> best;
    for (const auto &candidate : recentProjects()) {
        const bool inside = QuelboPathContainment::isInside(p, candidate.url);
        // All folders that contain the file lie on one line of ancestors, so the longest path is
        // the deepest. For /a/b/c.py with projects /a and /a/b, /a/b wins.
        if (inside && (!best || candidate.url.size() > best->url.size()))
            best = candidate;
    }
    return best;
}

// The result follows the order of the request, not of the recent list. Identifiers that are
// unknown or whose folder is missing are dropped, and a repeated one is returned again.
QList<QuelboRecentProject> QuelboRecentProjectStore::projects(const QStringList &forBookmarkIDs) const
{
    QHash<QString, QuelboRecentProject> byID;
    for (const auto &p : recentProjects())
        byID.insert(p.bookmarkID, p);
    QList<QuelboRecentProject> result;
    for (const QString &id : forBookmarkIDs)
        if (auto it = byID.constFind(id); it != byID.constEnd())
            result.append(*it);
    return result;
}

void QuelboRecentProjectStore::importLegacyFolders(const std::optional<QString> &sidebarFolderPath)
{
    if (!bookmarkIDs_.isEmpty())
        return;
    QStringList candidates;
    if (sidebarFolderPath) {
        if (const auto bytes = QuelboStateFile::read(*sidebarFolderPath + QStringLiteral("/folders3.json"))) {
            const auto document = QJsonDocument::fromJson(*bytes);
            QStringList ids;
            // The old list is taken whole or not at all: a single item that does not parse
            // discards every identifier read from it.
            bool decoded = document.isArray();
            for (const QJsonValue item : document.array()) {
                auto parsed = QuelboOutlineItem::fromJson(item);
                if (!parsed || !*parsed) {
                    decoded = false;
                    break;
                }
                ids << (*parsed)->id;
            }
            if (decoded)
                for (const QString &id : ids)
                    if (bookmarkResolvedPath(id))
                        candidates << id;
        }
    }
    // Added last, so the current project's root ranks behind the sidebar folders, unless it is
    // among them and keeps its earlier place there.
    if (const auto rootID = QuelboProjectStore::shared().project.rootBookmarkID; rootID && bookmarkResolvedPath(*rootID))
        candidates << *rootID;
    bookmarkIDs_ = uniquedPreservingOrder(candidates);
    persistAndNotify();
}

void QuelboRecentProjectStore::registerStarterProjects(const QStringList &folderPaths)
{
    // Returns without storing the version, so a later launch that does have folders still
    // registers them.
    if (folderPaths.isEmpty())
        return;
    if (QuelboSettingsStore::standard().number(starterProjectsVersionKey, 0) > 4)
        return;
    // An entry goes only if its folder exists, has a retired name and lies directly in a folder
    // called "Quelbo Projects"; a user's folder of the same name elsewhere stays listed.
    bookmarkIDs_.removeIf([this](const QString &id) {
        const auto path = resolvedURL(id);
        if (!path)
            return false;
        const QFileInfo info(*path);
        return info.isDir() && QFileInfo(info.path()).fileName() == QStringLiteral("Quelbo Projects") &&
               retiredStarterProjectNames().contains(info.fileName());
    });
    // noteOpened puts each folder at the front, so the walk runs backwards: for [A, B], B is noted
    // first and A second, which leaves A on top.
    for (auto it = folderPaths.crbegin(); it != folderPaths.crend(); ++it)
        noteOpened(*it);
    // Stored last, so a registration that is cut short runs again at the next launch.
    QuelboSettingsStore::standard().setValue(starterProjectsVersionKey, 5);
}
