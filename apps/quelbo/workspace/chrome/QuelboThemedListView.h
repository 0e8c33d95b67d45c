#pragma once

#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QPoint>

#include <functional>
#include <optional>
#include <utility>

class QuelboScrollIndicator;

// The list of the workspace panels and tools over an item model: the
// themed capsule scroll indicator instead of system scroll bars, rows drawn
// by the delegates of their kind, and the keyboard of a desktop list
// (arrows, Home/End, Page Up/Down, type-ahead on the rows' display text).
// Return, Enter and a click activate the current row; Space toggles it on
// lists that have something to toggle and activates it on the others.
// The row a context menu acts on and where the menu opens: from the
// keyboard, the current row at its bottom-left corner; from the mouse, the
// row under it, which first becomes current with `select` (rows that cannot
// be selected are left as they are when `selectableOnly`). None off the rows.
std::optional<std::pair<QModelIndex, QPoint>> quelboContextMenuRow(QAbstractItemView &view, const QContextMenuEvent &event,
                                                                 QItemSelectionModel::SelectionFlags select, bool selectableOnly);

class QuelboThemedListView : public QListView {
    Q_OBJECT
public:
    explicit QuelboThemedListView(QWidget *parent = nullptr);

    // Space emits rowToggled instead of rowActivated.
    void setSpaceToggles(bool toggles) { spaceToggles_ = toggles; }
    // Space above the first row and below the last.
    void setVerticalPadding(int points) { setViewportMargins(0, points, 0, points); }
    // Makes the row current and selected without scrolling more than it takes.
    void setCurrentRow(int row);
    int currentRow() const;
    // Scrolls so the row is centred.
    void centreRow(int row);
    // Whether a point (viewport coordinates) of a row is on a control drawn
    // in it (a check box, an update arrow): a click there neither selects
    // nor activates the row, it emits rowControlClicked.
    std::function<bool(const QModelIndex &index, const QPoint &position)> isRowControl;

Q_SIGNALS:
    // A click released on the row it was pressed on, or Return, Enter (and
    // Space on lists without a toggle) on the current row. `position` is in
    // viewport coordinates, none from the keyboard.
    void rowActivated(const QModelIndex &index, const std::optional<QPoint> &position);
    void rowToggled(const QModelIndex &index);
    void rowControlClicked(const QModelIndex &index, const QPoint &position);
    // From the pointer or the keyboard's menu key (then at the current row).
    void rowContextMenuRequested(const QModelIndex &index, const QPoint &globalPosition);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QuelboScrollIndicator *indicator_;
    QPersistentModelIndex pressed_;
    QPersistentModelIndex controlPressed_;
    bool spaceToggles_ = false;
};
