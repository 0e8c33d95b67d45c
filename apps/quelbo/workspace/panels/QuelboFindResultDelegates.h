#pragma once

#include "QuelboPanelRowDelegate.h"

// The delegates of the find results' row kinds, all one height.
namespace QuelboFindResultRows {
constexpr int rowHeight = 22;
}

// The summary and the note that the search stopped: a magnifier and a line
// of secondary text.
class QuelboFindNoteDelegate : public QuelboPanelRowDelegate {
    Q_OBJECT
public:
    explicit QuelboFindNoteDelegate(QObject *parent = nullptr) : QuelboPanelRowDelegate(QuelboFindResultRows::rowHeight, parent) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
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
