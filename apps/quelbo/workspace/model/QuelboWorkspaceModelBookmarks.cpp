// Bookmarks and breakpoints at the caret of the selected file.
#include "QuelboWorkspaceModel.h"

void QuelboWorkspaceModel::addBookmarkAtCursor()
{
    if (!documents().selectedFileURL)
        return;
    // A breakpoint on the same line is another record: the bookmark goes beside it.
    bookmarksModel_->addBookmark(*documents().selectedFileURL, editor().editorStatus.line, editor().editorStatus.column);
}

void QuelboWorkspaceModel::toggleBreakpointAtCursor()
{
    if (!documents().selectedFileURL)
        return;
    bookmarksModel_->toggleBreakpoint(*documents().selectedFileURL, std::max<qint64>(editor().editorStatus.line, 1));
}

void QuelboWorkspaceModel::showBookmarksPanel()
{
    layoutModel_->showInBottomSlot(QuelboToolWindowID::bookmarks);
}
