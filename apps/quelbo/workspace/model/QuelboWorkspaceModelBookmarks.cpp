// Bookmarks and breakpoints at the caret of the selected file.
#include "QuelboWorkspaceModel.h"

void QuelboWorkspaceModel::addBookmarkAtCursor()
{
    if (!documents_.selectedFileURL)
        return;
    // A breakpoint on the same line is another record: the bookmark goes beside it.
    bookmarksModel_->addBookmark(*documents_.selectedFileURL, editor_.editorStatus.line, editor_.editorStatus.column);
}

void QuelboWorkspaceModel::toggleBreakpointAtCursor()
{
    if (!documents_.selectedFileURL)
        return;
    bookmarksModel_->toggleBreakpoint(*documents_.selectedFileURL, std::max<qint64>(editor_.editorStatus.line, 1));
}

void QuelboWorkspaceModel::showBookmarksPanel()
{
    layoutModel_->showInBottomSlot(QuelboToolWindowID::bookmarks);
}
