#pragma once

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QWidget>

class QPainter;

// The card the project window's regions sit in: the panel colour, clipped
// to a rounded rectangle of radius 9, with a one-point hairline border.
class QuelboWorkspaceCard : public QWidget {
    Q_OBJECT
public:
    explicit QuelboWorkspaceCard(const QuelboChromeColors &ink, QWidget *parent = nullptr);

    void setColors(const QuelboChromeColors &ink);
    const QuelboChromeColors &ink() const { return ink_; }

    static void paintCard(QPainter &painter, const QRectF &bounds, const QuelboChromeColors &ink);
    static constexpr qreal kCornerRadius = QuelboRadius::surface;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QuelboChromeColors ink_;
};
