#pragma once

#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <functional>

// The flat row list of the workspace panels that paint their rows
// themselves: every row the same height, so only the rows in view are laid
// out and painted however long the list is; the panel draws its rows and
// owns what a click does.
class QuelboPanelListView : public QuelboThemedListView {
    Q_OBJECT
public:
    // Paints one row into its rectangle; `hovered` while the pointer is over it.
    using RowPainter = std::function<void(QPainter &, const QRect &, int row, bool hovered)>;
    // The row's tooltip (for a point in it, viewport coordinates) and its accessible text.
    using RowTooltip = std::function<QString(int row, const QPoint &position)>;
    using RowText = std::function<QString(int row)>;

    QuelboPanelListView(int rowHeight, RowPainter painter, QWidget *parent = nullptr);

    void setTooltips(RowTooltip tooltip) { tooltip_ = std::move(tooltip); }
    void setAccessibleTexts(RowText text) { accessible_ = std::move(text); }
    // The list now has `count` rows; the scroll position is kept.
    void setRowCount(int count);
    int rowCount() const;
    int rowHeight() const { return rowHeight_; }
    // The rectangle of a row in viewport coordinates.
    QRect rowRect(int row) const;

Q_SIGNALS:
    // A left click released on the row it was pressed on; `position` in viewport coordinates.
    void rowClicked(int row, const QPoint &position);
    void rowContextMenuRequested(int row, const QPoint &globalPosition);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    class Rows;
    class Delegate;

    int rowHeight_;
    RowPainter painter_;
    RowTooltip tooltip_;
    RowText accessible_;
    Rows *rows_;
    int pressedRow_ = -1;
    int hoveredRow_ = -1;
};
