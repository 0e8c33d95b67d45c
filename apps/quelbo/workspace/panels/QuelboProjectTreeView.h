#pragma once

#include <QPersistentModelIndex>
#include <QTreeView>

class QuelboScrollIndicator;

// The themed tree of the project panel: the look of the panels' lists (no
// frame, the capsule scroll indicator, rows drawn whole by the delegate,
// the folder depth included) and the keyboard of a desktop tree (arrows,
// Left and Right to close and open, Home/End, Page Up/Down, type-ahead).
// A click, Return, Enter or Space activates a row; a right-click makes the
// row current before its menu is asked for.
class QuelboProjectTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit QuelboProjectTreeView(QWidget *parent = nullptr);

    // Space above the first row and below the last.
    void setVerticalPadding(int points) { setViewportMargins(0, points, 0, points); }
    QModelIndex hoveredIndex() const { return hovered_; }
    // The rows shown from the top, open folders' contents included.
    QModelIndexList visibleRows() const;

Q_SIGNALS:
    void rowActivated(const QModelIndex &index);
    void rowContextMenuRequested(const QModelIndex &index, const QPoint &globalPosition);

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;

private:
    void setHovered(const QModelIndex &index);

    QuelboScrollIndicator *indicator_;
    QPersistentModelIndex pressed_;
    QPersistentModelIndex hovered_;
};
