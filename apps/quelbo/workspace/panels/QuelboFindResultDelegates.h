#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QStyledItemDelegate>

// The delegates of the find results' row kinds, all one height.
namespace QuelboFindResultRows {
constexpr int rowHeight = 22;
}

// The summary and the note that the search stopped: a magnifier and a line
// of secondary text.
class QuelboFindNoteDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setInk(const QuelboChromeColors &ink) { ink_ = ink; }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QuelboChromeColors ink_ = QuelboChromeColors::current(nullptr);
};

// A file's header: the fold chevron, the file's icon and name, and its
// number of matches.
class QuelboFindFileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setInk(const QuelboChromeColors &ink) { ink_ = ink; }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QuelboChromeColors ink_ = QuelboChromeColors::current(nullptr);
};

// One matching line: its snippet with every occurrence of the query in
// bold gold, and the line number; the chosen one in the selection's gold.
class QuelboFindMatchDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setInk(const QuelboChromeColors &ink) { ink_ = ink; }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QuelboChromeColors ink_ = QuelboChromeColors::current(nullptr);
};
