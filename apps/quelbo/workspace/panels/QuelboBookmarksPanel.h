#pragma once

#include "apps/quelbo/workspace/model/QuelboBookmark.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QColor>
#include <QUrl>

class QuelboBookmarksModel;
class QuelboEditorTabsModel;

class QStackedLayout;
class QuelboActionEmptyState;
class QuelboLocalCommand;
class QuelboBookmarkDelegate;
class QuelboBookmarksListModel;
class QuelboThemedListView;

// The project's bookmarks and breakpoints, in the model's order: add one at
// the caret, open an entry's file at its line, remove an entry.
class QuelboBookmarksPanel : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    static QColor breakpointColour() { return QuelboAppThemes::statusColours(true).stop; }
    // What the row shows after the path: "if CONDITION" or "Breakpoint"; nothing for a bookmark.
    static QString breakpointLabel(const QuelboBookmark &entry);

    // What the panel shows and acts on: the entries, the file they are
    // added in and opened into, and the project their paths are under.
    struct Models {
        QuelboBookmarksModel &bookmarks;
        QuelboEditorTabsModel &tabs;
        QUrl projectURL;
    };

    explicit QuelboBookmarksPanel(Models models, QWidget *parent = nullptr);

    QuelboLocalCommand *addCommand() const { return add_; }
    QuelboLocalCommand *breakpointCommand() const { return breakpoint_; }
    QuelboThemedListView *list() const { return list_; }
    QuelboBookmarksListModel *listModel() const { return entries_; }
    QuelboActionEmptyState *emptyState() const { return empty_; }
    // The remove button's place in a row, viewport coordinates.
    QRect removeRect(int row) const;

    void openBookmark(const QuelboBookmark &entry);

protected:
    void refresh() override;

private:
    Models models_;
    QuelboLocalCommand *add_;
    QuelboLocalCommand *breakpoint_;
    QStackedLayout *stack_;
    QuelboBookmarksListModel *entries_;
    QuelboBookmarkDelegate *delegate_;
    QuelboThemedListView *list_;
    QuelboActionEmptyState *empty_;
    QWidget *emptyPage_;
};
