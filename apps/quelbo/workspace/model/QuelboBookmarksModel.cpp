/*
 * Holds a project's bookmarks and breakpoints in memory and passes each edit on to listeners, the
 * settings and, for breakpoints, the debugger. Edits change the list first and then go through
 * didChange(), which sorts, signals, stores and informs the debugger in that order;
 * moveBookmarks() does the same steps itself because it can touch several files. restore() and
 * setBookmarks() only replace the list and signal. Records carry project-relative paths, so file
 * URLs are converted on the way in and rebuilt for the debugger.
 */
#include "QuelboBookmarksModel.h"

#include "QuelboBookmarkStore.h"
#include "QuelboDebugSessionModel.h"
#include "QuelboProjectContainment.h"
#include "QuelboProjectFileOperations.h"
#include "QuelboWorkspaceOrder.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

// Starts with an empty list; stored records arrive only with restore(). The debugger and the
// settings are kept by reference and must outlive the model.
QuelboBookmarksModel::QuelboBookmarksModel(const QUrl &projectURL, QuelboSettingsStore &defaults,
                                           QuelboDebugSessionModel &debugger, Hooks hooks, QObject *parent)
    : QObject(parent)
    , projectURL_(projectURL)
    , debugger_(debugger)
    , hooks_(std::move(hooks))
    , store_(std::make_unique<QuelboBookmarkStore>(projectURL, defaults))
{
}

// Defined here because destroying the unique_ptr needs the complete QuelboBookmarkStore, which the
// header only forward-declares.
QuelboBookmarksModel::~QuelboBookmarksModel() = default;

QList<QuelboBookmark> QuelboBookmarksModel::breakpoints() const
{
    return QuelboBookmarkStore::breakpoints(bookmarks_);
}

QList<qint64> QuelboBookmarksModel::breakpointLines(const std::optional<QUrl> &fileURL) const
{
    if (!fileURL)
        return {};
    const QString path = relativePath(*fileURL);
    QList<qint64> lines;
    for (const QuelboBookmark &breakpoint : breakpoints()) {
        if (breakpoint.relativePath == path)
            lines.append(breakpoint.line);
    }
    // Sorted again because setBookmarks() accepts a list in whatever order it comes.
    std::sort(lines.begin(), lines.end());
    return lines;
}

QHash<qint64, QString> QuelboBookmarksModel::breakpointConditions(const std::optional<QUrl> &fileURL) const
{
    if (!fileURL)
        return {};
    const QString path = relativePath(*fileURL);
    QHash<qint64, QString> conditions;
    for (const QuelboBookmark &breakpoint : breakpoints()) {
        // Edits never leave an empty condition, but restored or directly set records may hold one;
        // it counts as none. If two breakpoints share a line, the later one's condition wins.
        if (breakpoint.relativePath == path && breakpoint.condition && !breakpoint.condition->isEmpty())
            conditions.insert(breakpoint.line, *breakpoint.condition);
    }
    return conditions;
}

QString QuelboBookmarksModel::storageKey() const { return store_->bookmarksStorageKey(); }

void QuelboBookmarksModel::restore()
{
    bookmarks_ = store_->restoreBookmarks();
    Q_EMIT changed();
}

void QuelboBookmarksModel::persist() { store_->persistBookmarks(bookmarks_); }

void QuelboBookmarksModel::setBookmarks(const QList<QuelboBookmark> &bookmarks)
{
    // Takes the list as given: it is neither sorted nor stored, and the debugger is not told.
    bookmarks_ = bookmarks;
    Q_EMIT changed();
}

void QuelboBookmarksModel::addBookmark(const QUrl &fileURL, qint64 line, qint64 column)
{
    const QuelboBookmark bookmark{relativePath(fileURL), std::max<qint64>(line, 1), std::max<qint64>(column, 1),
                                  QuelboBookmark::Kind::bookmark, std::nullopt};
    if (!QuelboBookmarkStore::addBookmark(bookmarks_, bookmark))
        return;
    // No file is passed, since a plain bookmark does not concern the debugger.
    didChange(std::nullopt);
}

void QuelboBookmarksModel::removeBookmark(const QuelboBookmark &given)
{
    // A copy: the caller may hand in an element of the list being changed.
    const QuelboBookmark bookmark = given;
    QuelboBookmarkStore::removeBookmark(bookmarks_, bookmark);
    // Runs after the removal, so the debugger receives a list that no longer holds the breakpoint.
    didChange(bookmark.kind == QuelboBookmark::Kind::breakpoint ? std::optional(fileURL(bookmark)) : std::nullopt);
}

void QuelboBookmarksModel::toggleBreakpoint(const QUrl &fileURL, qint64 line)
{
    const QString path = relativePath(fileURL);
    const qint64 target = std::max<qint64>(line, 1);
    const auto existing = std::find_if(bookmarks_.begin(), bookmarks_.end(), [&](const QuelboBookmark &b) {
        return b.kind == QuelboBookmark::Kind::breakpoint && b.relativePath == path && b.line == target;
    });
    if (existing != bookmarks_.end())
        bookmarks_.erase(existing);
    else
        bookmarks_.append(QuelboBookmark{path, target, 1, QuelboBookmark::Kind::breakpoint, std::nullopt});
    // The new breakpoint was appended at the end; the sort in didChange() puts it in its place.
    didChange(fileURL);
}

void QuelboBookmarksModel::setBreakpointCondition(const QUrl &fileURL, qint64 line,
                                                  const std::optional<QString> &condition)
{
    const QString path = relativePath(fileURL);
    const auto found = std::find_if(bookmarks_.begin(), bookmarks_.end(), [&](const QuelboBookmark &b) {
        return b.kind == QuelboBookmark::Kind::breakpoint && b.relativePath == path && b.line == line;
    });
    // Unlike toggling, this never creates a breakpoint; without one on the line nothing is
    // signalled or stored.
    if (found == bookmarks_.end())
        return;
    // Never stored empty: a blank condition clears it.
    found->condition = QuelboBookmarkStore::normalizedCondition(condition);
    didChange(fileURL);
}

void QuelboBookmarksModel::applyBreakpointCondition(const std::optional<QString> &condition,
                                                    const QuelboBookmark &given)
{
    // The store function overwrites and re-sorts the list, which could change a referenced element
    // before fileURL() reads it below.
    const QuelboBookmark breakpoint = given;
    if (!QuelboBookmarkStore::applyBreakpointCondition(bookmarks_, condition, breakpoint))
        return;
    didChange(fileURL(breakpoint));
}

void QuelboBookmarksModel::moveBookmarks(const QUrl &from, const QUrl &to)
{
    QList<QuelboBookmark> moved;
    QList<QuelboBookmark> stayed;
    QList<QUrl> breakpointFiles; // old and new places, each once
    const auto noteFile = [&breakpointFiles](const QUrl &url) {
        if (!breakpointFiles.contains(url))
            breakpointFiles.append(url);
    };
    for (QuelboBookmark bookmark : std::as_const(bookmarks_)) {
        const QUrl old = fileURL(bookmark);
        // Maps through full URLs, since `from` and `to` are URLs while records hold relative
        // paths. Renaming src to lib turns src/app.py into lib/app.py; a record whose path comes
        // out unchanged was not affected.
        const QString path = relativePath(QuelboProjectFileOperations::mappedURL(old, from, to));
        if (path == bookmark.relativePath) {
            stayed.append(bookmark);
            continue;
        }
        bookmark.relativePath = path;
        moved.append(bookmark);
        // Only breakpoints matter to the debugger, so files with moved plain bookmarks are not
        // noted.
        if (bookmark.kind == QuelboBookmark::Kind::breakpoint) {
            noteFile(old);
            noteFile(fileURL(bookmark));
        }
    }
    if (moved.isEmpty())
        return;
    // A record left on a path that a moved file now takes (its own file was
    // deleted) gives way to the moved one, so no place is listed twice.
    QSet<QString> movedIDs;
    for (const QuelboBookmark &bookmark : std::as_const(moved))
        movedIDs.insert(bookmark.id());
    // The id includes the kind, so a bookmark left at the place of a moved breakpoint stays.
    stayed.removeIf([&movedIDs](const QuelboBookmark &bookmark) { return movedIDs.contains(bookmark.id()); });
    bookmarks_ = moved + stayed;
    QuelboWorkspaceOrder::sortBookmarks(bookmarks_);
    Q_EMIT changed();
    persist();
    // Comes after the list is replaced: the old file's update no longer carries the moved
    // breakpoints, and the new file's does.
    for (const QUrl &file : std::as_const(breakpointFiles))
        debugger_.updateBreakpoints(breakpoints(), file);
}

std::optional<std::pair<QUrl, QuelboEditorCaretStatus>> QuelboBookmarksModel::caretPlace() const
{
    // An unset hook counts as no selected file.
    const auto file = hooks_.selectedFile ? hooks_.selectedFile() : std::nullopt;
    if (!file)
        return std::nullopt;
    // Without a caret hook a default-constructed status stands in; addBookmark() and
    // toggleBreakpoint() raise its position to at least 1.
    return std::pair(*file, hooks_.caret ? hooks_.caret() : QuelboEditorCaretStatus{});
}

void QuelboBookmarksModel::addBookmarkAtCursor()
{
    // A breakpoint on the same line is another record: the bookmark goes beside it.
    if (const auto place = caretPlace())
        addBookmark(place->first, place->second.line, place->second.column);
}

void QuelboBookmarksModel::toggleBreakpointAtCursor()
{
    // The caret's column is dropped, as toggled breakpoints are stored at column 1.
    if (const auto place = caretPlace())
        toggleBreakpoint(place->first, std::max<qint64>(place->second.line, 1));
}

void QuelboBookmarksModel::showPanel()
{
    if (hooks_.showPanel)
        hooks_.showPanel();
}

QString QuelboBookmarksModel::relativePath(const QUrl &fileURL) const
{
    // A file outside the project is named by its file name.
    return QuelboProjectContainment::relativePath(fileURL, projectURL_)
        .value_or(QFileInfo(QuelboTextUtil::standardizedPath(fileURL)).fileName());
}

QUrl QuelboBookmarksModel::fileURL(const QuelboBookmark &bookmark) const
{
    // The reverse of relativePath() for files inside the project; it expects a local project URL.
    return QUrl::fromLocalFile(projectURL_.toLocalFile() + u'/' + bookmark.relativePath);
}

void QuelboBookmarksModel::didChange(const std::optional<QUrl> &breakpointFileURL)
{
    // Sorting comes first so that listeners, the settings and the debugger all get the ordered
    // list.
    QuelboWorkspaceOrder::sortBookmarks(bookmarks_);
    Q_EMIT changed();
    persist();
    // A running debugger re-sends that file's breakpoints.
    if (breakpointFileURL)
        debugger_.updateBreakpoints(breakpoints(), *breakpointFileURL);
}
