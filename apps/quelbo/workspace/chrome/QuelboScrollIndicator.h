#pragma once

#include <QWidget>

class QAbstractItemView;
class QAbstractScrollArea;

// The capsule scroll indicator of the themed lists and trees, drawn over
// the viewport in place of a system scroll bar; clicks pass through. It
// follows the view's scrolling, resizing and content size by itself.
class QuelboScrollIndicator : public QWidget {
    Q_OBJECT
public:
    explicit QuelboScrollIndicator(QAbstractScrollArea *view);

    // The look the themed item views share: no frame, no system scroll
    // bars, pixel scrolling, single row selection, hover tracking and a
    // transparent background.
    static void applyItemViewLook(QAbstractItemView *view);

    // Places it over the viewport again (the view calls this from its resizeEvent).
    void place();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractScrollArea *view_;
};
