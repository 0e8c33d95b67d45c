#pragma once

#include "QuelboBookmark.h"

#include "libs/utilities/QuelboRowListModel.h"

class QuelboBookmarksModel;

// The project's bookmarks and breakpoints as a list model, in the bookmarks
// model's order; adding or removing one inserts or removes only its row.
// The display text (for type-ahead) is the entry's path.
class QuelboBookmarksListModel : public QuelboRowListModel<QuelboBookmark> {
public:
    enum Role { IsBreakpointRole = Qt::UserRole + 1 };

    explicit QuelboBookmarksListModel(QuelboBookmarksModel &bookmarks, QObject *parent = nullptr);

    // "src/app.py:12:5".
    static QString location(const QuelboBookmark &entry);
    // "Breakpoint src/app.py, line 12, column 5, if x > 1".
    static QString accessibleText(const QuelboBookmark &entry);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QuelboBookmarksModel &bookmarks_;
};
