/*
 * Keeps the project catalog in memory and mirrors it to catalog.json. The constructor loads it
 * once; after that, each change edits document_ and saves the whole of it. unreadableFileOnDisk_
 * ties the two together: load raises it for a file it could not take over, and the next save must
 * copy that file aside before replacing it. Without a projects folder the catalog lives in memory
 * only.
 */
#include "apps/quelbo/project/QuelboProjectCatalogStore.h"

#include "apps/quelbo/project/QuelboDocumentBackup.h"
#include "libs/platform/QuelboStateFile.h"
#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/project/QuelboProjectLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

QuelboProjectCatalogStore::QuelboProjectCatalogStore(std::optional<QString> projectsFolder,
                                                     QuelboCatalogBookmarkAccess bookmarks)
    : projectsFolder_(std::move(projectsFolder)), bookmarks_(std::move(bookmarks))
{
    load();
}

std::optional<QString> QuelboProjectCatalogStore::filePath() const
{
    if (!projectsFolder_)
        return std::nullopt;
    return QDir(*projectsFolder_).filePath(QStringLiteral("catalog.json"));
}

void QuelboProjectCatalogStore::load()
{
    // Reset first, so each early return below leaves an empty catalog.
    document_ = QuelboProjectCatalogDocument{};
    const auto path = filePath();
    if (!path)
        return;
    if (!QFileInfo::exists(*path))
        return;
    // Until it decodes, the file on disk is kept: it is copied aside before
    // anything replaces it.
    unreadableFileOnDisk_ = true;
    const auto bytes = QuelboStateFile::read(*path);
    if (!bytes)
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    auto decoded = QuelboProjectCatalogDocument::fromJson(doc.object());
    // A version 2 document counts as unreadable even if it decodes, so its content is backed up
    // rather than overwritten.
    if (!decoded || decoded->schemaVersion >= 2)
        return;
    unreadableFileOnDisk_ = false;
    document_ = *decoded;
}

void QuelboProjectCatalogStore::save()
{
    const auto path = filePath();
    if (!path)
        return;
    if (unreadableFileOnDisk_) {
        // Without a copy the catalog on disk is never replaced.
        if (QFileInfo(*path).isFile() && quelboBackUpDocument(*path).isEmpty())
            return;
        // Lowered once the copy exists, so later saves do not pile up further backups.
        unreadableFileOnDisk_ = false;
    }
    if (!quelboWriteFileAtomically(*path, quelboPrettyJson(document_.toJson())))
        ALog(quelboProjectLog()).error(QStringLiteral("[Project] Could not write the project catalog %1").arg(*path));
}

QList<QuelboProjectCatalogRecord> QuelboProjectCatalogStore::bookmarkedRecords() const
{
    QList<QuelboProjectCatalogRecord> records;
    for (const auto &r : document_.projects)
        if (r.isBookmarked)
            records.append(r);
    // Sorting comes before the duplicate check, so the latest record of each bookmark is the one
    // kept.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto &a, const auto &b) { return a.lastOpenedAt > b.lastOpenedAt; });
    QList<QuelboProjectCatalogRecord> out;
    QSet<QString> seen;
    for (const auto &r : records) {
        if (seen.contains(r.bookmarkID))
            continue;
        seen.insert(r.bookmarkID);
        out.append(r);
    }
    return out;
}

void QuelboProjectCatalogStore::recordOpenedProject(const QString &bookmarkID, const QString &rootPath,
                                                    const QDateTime &openedAt)
{
    // An unset callback counts as an unknown bookmark, and nothing is recorded.
    const auto instanceID = bookmarks_.projectInstanceID ? bookmarks_.projectInstanceID(bookmarkID) : std::nullopt;
    if (!instanceID)
        return;
    // Drops a trailing slash, without which "/work/demo/" would give an empty display name instead
    // of "demo".
    const QString standardPath = QDir::cleanPath(rootPath);
    QuelboProjectCatalogRecord record;
    record.projectInstanceID = *instanceID;
    record.bookmarkID = bookmarkID;
    record.displayName = QFileInfo(standardPath).fileName();
    record.lastKnownPath = standardPath;
    record.lastOpenedAt = openedAt;
    record.isBookmarked = true;
    // Matches either ID, so a project with a new bookmark, or a bookmark now naming another
    // project, replaces its old entry; two records may go at once.
    document_.projects.removeIf([&](const QuelboProjectCatalogRecord &r) {
        return r.projectInstanceID == record.projectInstanceID || r.bookmarkID == bookmarkID;
    });
    document_.projects.append(record);
    save();
}

void QuelboProjectCatalogStore::markUnbookmarked(const QString &bookmarkID)
{
    bool changed = false;
    for (auto &r : document_.projects) {
        // Testing the flag as well avoids rewriting the file when nothing changes.
        if (r.bookmarkID == bookmarkID && r.isBookmarked) {
            r.isBookmarked = false;
            changed = true;
        }
    }
    if (changed)
        save();
}

void QuelboProjectCatalogStore::importBookmarkIDs(const QStringList &bookmarkIDs)
{
    QDateTime time = QDateTime::currentDateTimeUtc();
    // Walks backwards while the time rises by 1 ms, so the first ID ends up newest: for a, b, c
    // the times are t+2, t+1 and t, if all resolve.
    for (auto it = bookmarkIDs.crbegin(); it != bookmarkIDs.crend(); ++it) {
        const QString &id = *it;
        // Unbookmarked records count as known too, so importing does not bring their bookmark
        // back.
        const bool known = std::any_of(document_.projects.cbegin(), document_.projects.cend(),
                                       [&](const auto &r) { return r.bookmarkID == id; });
        if (known)
            continue;
        const auto resolved = bookmarks_.resolvedPath ? bookmarks_.resolvedPath(id) : std::nullopt;
        if (!resolved)
            continue;
        recordOpenedProject(id, *resolved, time);
        time = time.addMSecs(1);
    }
}
