#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdlib>

// What the tests of the painted controls share: two colours no theme uses,
// so a pixel shows which one was drawn, and a widget rendered alone.
namespace PaintedControls {
inline const QColor kFill(40, 90, 200);
inline const QColor kRule(250, 200, 20);

// The widget's own painting, on nothing (no window background under it).
inline QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Whether two colours are the same but for the rounding of blending.
inline bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2
           && std::abs(a.alpha() - b.alpha()) <= 2;
}
} // namespace PaintedControls
