#pragma once

#include "apps/quelbo/learn/QuelboLearnItem.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QFontMetricsF>
#include <QList>
#include <QStyledItemDelegate>

// The delegates of the Learn panel's rows, one per kind of row, over the
// learn items model. Each draws with the ink it was last given.

// The green of a completed lesson.
QColor learnCompletionGreen();

class QuelboLearnDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit QuelboLearnDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}
    void setColors(const QuelboChromeColors &ink) { ink_ = ink; }

    // A header's title in `width`: one line when it fits, otherwise broken
    // at a space onto a second line, which is elided only when the panel is
    // too narrow for even that.
    static QStringList titleLines(const QString &title, const QFontMetricsF &metrics, qreal width);
    // The height of a header line whose title takes `lines` lines.
    static int disclosureHeight(int lines);
    // The lines of a header's title in a header line `width` wide.
    static QStringList disclosureTitle(const QuelboLearnItem &item, qreal width);

protected:
    static const QuelboLearnItem &itemAt(const QModelIndex &index);
    // The width the rows are laid out in: the list's viewport.
    static int rowWidth(const QStyleOptionViewItem &option);
    // The row's slice of its guide's card.
    void paintCard(QPainter &painter, const QRect &row, QuelboLearnItem::CardEdge edge) const;
    // A header line in `rect`: chevron, symbol, title and the trailing count.
    void paintDisclosure(QPainter &painter, const QStyleOptionViewItem &option, const QRect &rect, const QuelboLearnItem &item) const;

    QuelboChromeColors ink_ = QuelboChromeColors::current(nullptr);
};

// A section's header: chevron, symbol, title and the count at the end.
class QuelboLearnSectionDelegate : public QuelboLearnDelegate {
    Q_OBJECT
public:
    using QuelboLearnDelegate::QuelboLearnDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// A lesson (with its progress bar) or an example script; the current one
// on the gold of the open file.
class QuelboLearnLessonDelegate : public QuelboLearnDelegate {
    Q_OBJECT
public:
    using QuelboLearnDelegate::QuelboLearnDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// Help text, a guide's summary and its numbered steps, wrapped to the width.
class QuelboLearnNoteDelegate : public QuelboLearnDelegate {
    Q_OBJECT
public:
    using QuelboLearnDelegate::QuelboLearnDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// A guide's title at the top of its card.
class QuelboLearnGuideDelegate : public QuelboLearnDelegate {
    Q_OBJECT
public:
    using QuelboLearnDelegate::QuelboLearnDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The row of buttons: "Continue" and "Mark complete" under the lessons, or
// a guide's action inside its card.
class QuelboLearnButtonsDelegate : public QuelboLearnDelegate {
    Q_OBJECT
public:
    struct Button {
        QString title;
        QRect rect;
        QColor colour;
        bool outlined = false;
    };
    using QuelboLearnDelegate::QuelboLearnDelegate;
    // The buttons of a row laid out in `row`, in reading order.
    QList<Button> buttons(const QuelboLearnItem &item, const QRect &row) const;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
