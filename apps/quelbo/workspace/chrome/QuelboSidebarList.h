#pragma once

#include <QColor>
#include <QListWidget>
#include <QMargins>

// The list down the side of a window (the settings' sections, the guide's
// chapters): no frame nor background of its own, and each row a rounded
// tile, filled in the list's highlight when selected and in a faint fill
// under the pointer, its icon and text in the list's text colours.
class QuelboSidebarList : public QListWidget {
    Q_OBJECT
public:
    // The room between a row's tile and its icon and text.
    static QMargins rowPadding();

    explicit QuelboSidebarList(QWidget *parent = nullptr);

    // The room around the rows.
    void setPadding(const QMargins &padding) { setViewportMargins(padding); }
    QMargins padding() const { return viewportMargins(); }
    void setHoverColour(const QColor &fill);
    const QColor &hoverColour() const { return hoverColour_; }

private:
    class RowDelegate;
    QColor hoverColour_;
};
