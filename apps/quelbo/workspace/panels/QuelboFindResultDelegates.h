#pragma once

#include "QuelboPanelRowDelegate.h"

// The delegates of the find results' row kinds, all one height.
namespace QuelboFindResultRows {
constexpr int rowHeight = 22;
}

// The summary and the note that the search stopped: a magnifier and
// secondary text, wrapped at word breaks onto as many lines as the panel's
// width needs (the row grows, the other rows keep one height).
class QuelboFindNoteDelegate : public QuelboPanelRowDelegate {
    Q_OBJECT
public:
    explicit QuelboFindNoteDelegate(QObject *parent = nullptr) : QuelboPanelRowDelegate(QuelboFindResultRows::rowHeight, parent) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The height of a note row whose text wraps within `rowWidth`: one row's
    // height for a line, more for more lines.
    static int rowHeight(const QString &text, qreal rowWidth);
};

// A file's header: the fold chevron, the file's icon and name, and its
// number of matches.
class QuelboFindFileDelegate : public QuelboPanelRowDelegate {
    Q_OBJECT
public:
    explicit QuelboFindFileDelegate(QObject *parent = nullptr) : QuelboPanelRowDelegate(QuelboFindResultRows::rowHeight, parent) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// One matching line: its snippet with every occurrence of the query in
// bold gold, and the line number; the chosen one in the selection's gold.
class QuelboFindMatchDelegate : public QuelboPanelRowDelegate {
    Q_OBJECT
public:
    explicit QuelboFindMatchDelegate(QObject *parent = nullptr) : QuelboPanelRowDelegate(QuelboFindResultRows::rowHeight, parent) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
