// The project's bookmarks and breakpoints: the model operations over the
// sorted list, its storage in the user defaults and what the debugger hears.
#include "QuelboNativeWorkspaceModel.h"

#include "QuelboBookmarkStore.h"
#include "QuelboDebugSessionModel.h"
#include "QuelboWorkspaceOrder.h"

#include "apps/quelbo/workspace/chrome/QuelboWorkspaceWindowStateStore.h"

QList<QuelboBookmark> QuelboNativeWorkspaceModel::breakpoints() const
{
    return QuelboBookmarkStore::breakpoints(project_.bookmarks);
}

QString QuelboNativeWorkspaceModel::bookmarksStorageKey() const
{
    return bookmarkStore_->bookmarksStorageKey();
}

void QuelboNativeWorkspaceModel::persistBookmarks()
{
    bookmarkStore_->persistBookmarks(project_.bookmarks);
}

// Loads the stored list into memory and announces it, without writing it back or telling the
// debugger.
void QuelboNativeWorkspaceModel::restoreBookmarks()
{
    project_.bookmarks = bookmarkStore_->restoreBookmarks();
    Q_EMIT changed();
}

// Takes the list exactly as given: it is neither sorted nor saved here, and the debugger hears
// nothing. Edits that need those steps go through bookmarksDidChange().
void QuelboNativeWorkspaceModel::setBookmarks(const QList<QuelboBookmark> &bookmarks)
{
    project_.bookmarks = bookmarks;
    Q_EMIT changed();
}

// The shared last step of an edit to the list. Sorting comes first so that listeners of changed(),
// the store and the debugger all get the list in the same order.
void QuelboNativeWorkspaceModel::bookmarksDidChange(const std::optional<QUrl> &breakpointFileURL)
{
    QuelboWorkspaceOrder::sortBookmarks(project_.bookmarks);
    Q_EMIT changed();
    persistBookmarks();
    // A running debugger re-sends that file's breakpoints.
    if (breakpointFileURL)
        debugger_->updateBreakpoints(breakpoints(), *breakpointFileURL);
}

QUrl QuelboNativeWorkspaceModel::bookmarkFileURL(const QuelboBookmark &bookmark) const
{
    return QUrl::fromLocalFile(projectURL_.toLocalFile() + u'/' + bookmark.relativePath);
}

void QuelboNativeWorkspaceModel::addBookmarkAtCursor()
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

void QuelboNativeWorkspaceModel::removeBookmark(const QuelboBookmark &given)
{
    // A copy: the caller may hand in an element of the list being changed.
    const QuelboBookmark bookmark = given;
    QuelboBookmarkStore::removeBookmark(project_.bookmarks, bookmark);
    // Only a breakpoint names its file. The debugger is then sent the list without the removed
    // one, even when it was the last in that file.
    bookmarksDidChange(bookmark.kind == QuelboBookmark::Kind::breakpoint ? std::optional(bookmarkFileURL(bookmark))
                                                                         : std::nullopt);
}

void QuelboNativeWorkspaceModel::toggleBreakpointAtCursor()
{
    if (!documents_.selectedFileURL)
        return;
    toggleBreakpoint(*documents_.selectedFileURL, std::max<qint64>(editor_.editorStatus.line, 1));
}

void QuelboNativeWorkspaceModel::applyBreakpointCondition(const std::optional<QString> &condition,
                                                          const QuelboBookmark &given)
{
    // Copied for the same reason as in removeBookmark(): the store call and the sort both alter
    // the list this reference may point into.
    const QuelboBookmark breakpoint = given;
    // When the store reports no change, nothing is sorted, announced or saved.
    if (!QuelboBookmarkStore::applyBreakpointCondition(project_.bookmarks, condition, breakpoint))
        return;
    bookmarksDidChange(bookmarkFileURL(breakpoint));
}

void QuelboNativeWorkspaceModel::showBookmarksPanel()
{
    using Key = QuelboWorkspaceWindowStateStore::Key;
    // The layout is set and announced first, then stored. The stored keys cover the tool and the
    // visibility of the slot and the column; the focused slot is not written here.
    layout_.leftBottomTool = QuelboToolWindowID::bookmarks;
    layout_.focusedLeftSlot = QuelboLeftSlot::bottom;
    layout_.sidebarVisible = true;
    Q_EMIT changed();
    workspaceState_->setString(QuelboToolWindowIDs::rawValue(QuelboToolWindowID::bookmarks), Key::leftBottomTool);
    workspaceState_->setBool(true, Key::leftBottomVisible);
    workspaceState_->setBool(true, Key::leftContentVisible);
}
