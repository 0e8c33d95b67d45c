#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QWidget>

class QPainter;

// A gold edge laid over the leading side of a selected row: the row's
// rounded shape, masked to a strip `width` points wide. Clicks pass through
// to the row. The owner gives it the row's geometry.
class QuelboSelectionEdge : public QWidget {
    Q_OBJECT
public:
    QuelboSelectionEdge(const QuelboChromeColors &ink, qreal width, qreal cornerRadius, QWidget *parent = nullptr);
    void setColors(const QuelboChromeColors &ink);
    // The edge of a row drawn straight onto a painter (list rows have no widgets of their own).
    static void paint(QPainter &painter, const QRectF &row, const QColor &colour, qreal width, qreal cornerRadius,
                      bool rightToLeft = false);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QuelboChromeColors ink_;
    qreal width_;
    qreal cornerRadius_;
};
