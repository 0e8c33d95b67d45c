/*
 * Draws a list's rows as rounded tiles by painting each tile itself, then handing the style an
 * item stripped of its own highlight, hover and background. The delegate reads the hover colour
 * back from the list at each paint, so changing it takes no more than storing it and repainting
 * the viewport. Sizing and painting share the same padding: the size hint grows by the margins
 * that paint later removes.
 */
#include "QuelboSidebarList.h"

#include "QuelboBoxLook.h"

#include <QPainter>
#include <QStyledItemDelegate>

class QuelboSidebarList::RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(QuelboSidebarList *list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const bool selected = item.state & QStyle::State_Selected;
        QuelboBoxLook tile;
        tile.radius = QuelboRadius::row;
        tile.fill = selected ? item.palette.color(QPalette::Highlight)
                    : (item.state & QStyle::State_MouseOver) ? list_->hoverColour()
                                                             : QColor(Qt::transparent);
        tile.paint(*painter, item.rect);
        // The icon (a selected row's in its selected form) and text where
        // the style lays them out inside the padding, on the tile instead
        // of the style's own selection.
        const QColor text = item.palette.color(selected ? QPalette::HighlightedText : QPalette::WindowText);
        // The style may take any of these roles depending on the row's state and the window's
        // focus, so all of them get the one colour.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            for (const QPalette::ColorRole role : {QPalette::Text, QPalette::HighlightedText, QPalette::WindowText})
                item.palette.setColor(group, role, text);
            item.palette.setColor(group, QPalette::Highlight, Qt::transparent);
        }
        item.rect = item.rect.marginsRemoved(rowPadding());
        // Cleared only now, after the fill was chosen from the hover state. State_Selected stays
        // set, which is why Highlight had to become transparent above.
        item.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
        item.backgroundBrush = Qt::NoBrush;
        list_->style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, list_);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index).grownBy(rowPadding());
    }

private:
    QuelboSidebarList *list_;
};

QMargins QuelboSidebarList::rowPadding()
{
    return {QuelboSpacing::small, QuelboSpacing::narrow, QuelboSpacing::small, QuelboSpacing::narrow};
}

QuelboSidebarList::QuelboSidebarList(QWidget *parent) : QListWidget(parent)
{
    // setItemDelegate takes no ownership; the delegate is freed as a child of the list.
    setItemDelegate(new RowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // The row under the pointer is repainted as the pointer moves.
    viewport()->setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
}

void QuelboSidebarList::setHoverColour(const QColor &fill)
{
    hoverColour_ = fill;
    viewport()->update();
}
