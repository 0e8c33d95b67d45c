// The project's bookmarks and breakpoints: the model operations over the
// sorted list, its storage in the user defaults and what the debugger hears.
#include "QuelboWorkspaceModel.h"

#include "QuelboBookmarkStore.h"
#include "QuelboDebugSessionModel.h"
#include "QuelboProjectFileOperations.h"
#include "QuelboWorkspaceOrder.h"

#include "apps/quelbo/workspace/chrome/QuelboWorkspaceWindowStateStore.h"

QList<QuelboBookmark> QuelboWorkspaceModel::breakpoints() const
{
    return QuelboBookmarkStore::breakpoints(project_.bookmarks);
}

QString QuelboWorkspaceModel::bookmarksStorageKey() const
{
    return bookmarkStore_->bookmarksStorageKey();
}

void QuelboWorkspaceModel::persistBookmarks()
{
    bookmarkStore_->persistBookmarks(project_.bookmarks);
}

void QuelboWorkspaceModel::restoreBookmarks()
{
    project_.bookmarks = bookmarkStore_->restoreBookmarks();
    Q_EMIT changed();
}

void QuelboWorkspaceModel::setBookmarks(const QList<QuelboBookmark> &bookmarks)
{
    project_.bookmarks = bookmarks;
    Q_EMIT changed();
}

void QuelboWorkspaceModel::bookmarksDidChange(const std::optional<QUrl> &breakpointFileURL)
{
    QuelboWorkspaceOrder::sortBookmarks(project_.bookmarks);
    Q_EMIT changed();
    persistBookmarks();
    // A running debugger re-sends that file's breakpoints.
    if (breakpointFileURL)
        debugger_->updateBreakpoints(breakpoints(), *breakpointFileURL);
}

QUrl QuelboWorkspaceModel::bookmarkFileURL(const QuelboBookmark &bookmark) const
{
    return QUrl::fromLocalFile(projectURL_.toLocalFile() + u'/' + bookmark.relativePath);
}

void QuelboWorkspaceModel::moveBookmarks(const QUrl &from, const QUrl &to)
{
    QList<QuelboBookmark> moved;
    QList<QuelboBookmark> stayed;
    QList<QUrl> breakpointFiles; // old and new places, each once
    const auto noteFile = [&breakpointFiles](const QUrl &url) {
        if (!breakpointFiles.contains(url))
            breakpointFiles.append(url);
    };
    for (QuelboBookmark bookmark : std::as_const(project_.bookmarks)) {
        const QUrl old = bookmarkFileURL(bookmark);
        const QString path = relativePath(QuelboProjectFileOperations::mappedURL(old, from, to));
        if (path == bookmark.relativePath) {
            stayed.append(bookmark);
            continue;
        }
        bookmark.relativePath = path;
        moved.append(bookmark);
        if (bookmark.kind == QuelboBookmark::Kind::breakpoint) {
            noteFile(old);
            noteFile(bookmarkFileURL(bookmark));
        }
    }
    if (moved.isEmpty())
        return;
    // A record left on a path that a moved file now takes (its own file was
    // deleted) gives way to the moved one, so no place is listed twice.
    QSet<QString> movedIDs;
    for (const QuelboBookmark &bookmark : std::as_const(moved))
        movedIDs.insert(bookmark.id());
    stayed.removeIf([&movedIDs](const QuelboBookmark &bookmark) { return movedIDs.contains(bookmark.id()); });
    project_.bookmarks = moved + stayed;
    QuelboWorkspaceOrder::sortBookmarks(project_.bookmarks);
    Q_EMIT changed();
    persistBookmarks();
    for (const QUrl &file : std::as_const(breakpointFiles))
        debugger_->updateBreakpoints(breakpoints(), file);
}

void QuelboWorkspaceModel::addBookmarkAtCursor()
{
    if (!documents_.selectedFileURL)
        return;
    const QuelboBookmark bookmark{relativePath(*documents_.selectedFileURL),
                                  std::max<qint64>(editor_.editorStatus.line, 1),
                                  std::max<qint64>(editor_.editorStatus.column, 1), QuelboBookmark::Kind::bookmark,
                                  std::nullopt};
    // A breakpoint on the same line is another record: the bookmark goes beside it.
    if (!QuelboBookmarkStore::addBookmark(project_.bookmarks, bookmark))
        return;
    bookmarksDidChange(std::nullopt);
}

void QuelboWorkspaceModel::removeBookmark(const QuelboBookmark &given)
{
    // A copy: the caller may hand in an element of the list being changed.
    const QuelboBookmark bookmark = given;
    QuelboBookmarkStore::removeBookmark(project_.bookmarks, bookmark);
    bookmarksDidChange(bookmark.kind == QuelboBookmark::Kind::breakpoint ? std::optional(bookmarkFileURL(bookmark))
                                                                         : std::nullopt);
}

void QuelboWorkspaceModel::toggleBreakpointAtCursor()
{
    if (!documents_.selectedFileURL)
        return;
    toggleBreakpoint(*documents_.selectedFileURL, std::max<qint64>(editor_.editorStatus.line, 1));
}

void QuelboWorkspaceModel::applyBreakpointCondition(const std::optional<QString> &condition,
                                                          const QuelboBookmark &given)
{
    const QuelboBookmark breakpoint = given;
    if (!QuelboBookmarkStore::applyBreakpointCondition(project_.bookmarks, condition, breakpoint))
        return;
    bookmarksDidChange(bookmarkFileURL(breakpoint));
}

void QuelboWorkspaceModel::showBookmarksPanel()
{
    layoutModel_->showInBottomSlot(QuelboToolWindowID::bookmarks);
}
