#pragma once

#include "QuelboBookmark.h"
#include "QuelboEditorCaretStatus.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QuelboBookmarkStore;
class QuelboDebugSessionModel;
class QuelboSettingsStore;

// A project's bookmarks and breakpoints, in bookmark order, stored in the
// user defaults after every change. A running debugger hears the
// breakpoints of every file whose breakpoints changed. The selected file,
// its caret and the Bookmarks panel belong to the window: it asks for them
// through its hooks.
class QuelboBookmarksModel : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The file the editor shows, as it was opened, and where its caret stands.
        std::function<std::optional<QUrl>()> selectedFile;
        std::function<QuelboEditorCaretStatus()> caret;
        // Shows the Bookmarks panel.
        std::function<void()> showPanel;
    };

    QuelboBookmarksModel(const QUrl &projectURL, QuelboSettingsStore &defaults, QuelboDebugSessionModel &debugger,
                         Hooks hooks = {}, QObject *parent = nullptr);
    ~QuelboBookmarksModel() override;

    const QList<QuelboBookmark> &bookmarks() const { return bookmarks_; }
    QList<QuelboBookmark> breakpoints() const;
    // The breakpoint lines of a file, ascending, and their conditions.
    QList<qint64> breakpointLines(const std::optional<QUrl> &fileURL) const;
    QHash<qint64, QString> breakpointConditions(const std::optional<QUrl> &fileURL) const;
    QString storageKey() const;

    void restore();
    void persist();
    void setBookmarks(const QList<QuelboBookmark> &bookmarks);
    // An equal bookmark is not added twice; a breakpoint on the line is another record.
    void addBookmark(const QUrl &fileURL, qint64 line, qint64 column);
    // Removes the entry with that identity, whatever its condition.
    void removeBookmark(const QuelboBookmark &bookmark);
    void toggleBreakpoint(const QUrl &fileURL, qint64 line);
    // Sets or clears (absent or blank) the condition of the breakpoint on that line.
    void setBreakpointCondition(const QUrl &fileURL, qint64 line, const std::optional<QString> &condition);
    void applyBreakpointCondition(const std::optional<QString> &condition, const QuelboBookmark &breakpoint);
    // After a rename or move in the project: the records on files at or under
    // `from` take the new relative paths, are stored, and a running debugger
    // hears both the old and the new file.
    void moveBookmarks(const QUrl &from, const QUrl &to);

    // ---- At the caret of the selected file ---------------------------------------
    // Nothing happens without a selected file.
    void addBookmarkAtCursor();
    void toggleBreakpointAtCursor();
    void showPanel();

Q_SIGNALS:
    void changed();

private:
    // The selected file and its caret; none without a selected file.
    std::optional<std::pair<QUrl, QuelboEditorCaretStatus>> caretPlace() const;
    QString relativePath(const QUrl &fileURL) const;
    QUrl fileURL(const QuelboBookmark &bookmark) const;
    // Sorts, announces and stores the list; with a file, the debugger
    // receives the breakpoints too.
    void didChange(const std::optional<QUrl> &breakpointFileURL);

    QUrl projectURL_;
    QuelboDebugSessionModel &debugger_;
    Hooks hooks_;
    std::unique_ptr<QuelboBookmarkStore> store_;
    QList<QuelboBookmark> bookmarks_;
};
