/*
 * Saves one project's bookmark list as a JSON string in the settings and reads it back leniently.
 * The static list operations work on the caller's list in memory and write nothing, so a change
 * lasts only once persistBookmarks() is called. Adding compares whole records, while removing and
 * setting a condition go by id(), which leaves the condition out.
 */
#include "QuelboBookmarkStore.h"

#include "QuelboWorkspaceOrder.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "libs/platform/QuelboSettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>

QuelboBookmarkStore::QuelboBookmarkStore(const QUrl &projectURL)
    : QuelboBookmarkStore(projectURL, QuelboSettingsStore::standard())
{
}

// The settings store is held by reference and must outlive this object.
QuelboBookmarkStore::QuelboBookmarkStore(const QUrl &projectURL, QuelboSettingsStore &defaults)
    : key_(bookmarksStorageKey(projectURL)), defaults_(defaults)
{
}

QString QuelboBookmarkStore::bookmarksStorageKey(const QUrl &projectURL)
{
    // Project URLs with the same standardized path share one entry.
    return QStringLiteral("Quelbo.Workspace.Bookmarks.")
        + QuelboTextUtil::base64EncodedUTF8(QuelboTextUtil::standardizedPath(projectURL));
}

QList<QuelboBookmark> QuelboBookmarkStore::restoreBookmarks() const
{
    const QJsonValue stored = defaults_.value(key_);
    if (!stored.isString())
        return {};
    // Malformed text parses to a null document, which is no array, so it ends in the empty list
    // below.
    const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8());
    if (!document.isArray())
        return {};
    QList<QuelboBookmark> bookmarks;
    for (const QJsonValue element : document.array()) {
        if (!element.isObject())
            continue;
        // Decodes one by one instead of through listFromJson(), which would give up the whole list
        // at the first bad element.
        if (auto bookmark = QuelboBookmark::fromJson(element.toObject()))
            bookmarks.append(std::move(*bookmark));
    }
    // The order in the settings is not relied on; callers get the list sorted even if the stored
    // text was not.
    QuelboWorkspaceOrder::sortBookmarks(bookmarks);
    return bookmarks;
}

void QuelboBookmarkStore::persistBookmarks(const QList<QuelboBookmark> &bookmarks) const
{
    const QByteArray json = QJsonDocument(QuelboBookmark::listToJson(bookmarks)).toJson(QJsonDocument::Compact);
    defaults_.setValue(key_, QString::fromUtf8(json));
}

bool QuelboBookmarkStore::addBookmark(QList<QuelboBookmark> &bookmarks, const QuelboBookmark &bookmark)
{
    if (bookmarks.contains(bookmark))
        return false;
    bookmarks.append(bookmark);
    QuelboWorkspaceOrder::sortBookmarks(bookmarks);
    return true;
}

void QuelboBookmarkStore::removeBookmark(QList<QuelboBookmark> &bookmarks, const QuelboBookmark &bookmark)
{
    const QString id = bookmark.id();
    // Matching by id lets a caller pass a copy whose condition is out of date.
    bookmarks.removeIf([&id](const QuelboBookmark &entry) { return entry.id() == id; });
    QuelboWorkspaceOrder::sortBookmarks(bookmarks);
}

QList<QuelboBookmark> QuelboBookmarkStore::breakpoints(const QList<QuelboBookmark> &bookmarks)
{
    QList<QuelboBookmark> result;
    for (const QuelboBookmark &entry : bookmarks) {
        if (entry.kind == QuelboBookmark::Kind::breakpoint)
            result.append(entry);
    }
    return result;
}

std::optional<QString> QuelboBookmarkStore::normalizedCondition(const std::optional<QString> &condition)
{
    if (!condition)
        return std::nullopt;
    const QString trimmed = condition->trimmed();
    // "  x > 1 " becomes "x > 1"; "   " becomes nullopt, the same as no condition.
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

bool QuelboBookmarkStore::applyBreakpointCondition(QList<QuelboBookmark> &bookmarks,
                                                   const std::optional<QString> &condition,
                                                   const QuelboBookmark &breakpoint)
{
    if (breakpoint.kind != QuelboBookmark::Kind::breakpoint)
        return false;
    const QString id = breakpoint.id();
    const auto it = std::find_if(bookmarks.begin(), bookmarks.end(),
                                 [&id](const QuelboBookmark &entry) { return entry.id() == id; });
    // Nothing is added when the breakpoint is gone, for instance removed while its condition was
    // being edited.
    if (it == bookmarks.end())
        return false;
    *it = QuelboBookmark{breakpoint.relativePath, breakpoint.line, breakpoint.column,
                         QuelboBookmark::Kind::breakpoint, normalizedCondition(condition)};
    QuelboWorkspaceOrder::sortBookmarks(bookmarks);
    return true;
}
