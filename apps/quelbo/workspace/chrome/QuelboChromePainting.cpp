/*
 * Stateless helpers of two kinds. Some recolour a widget by editing a copy of its palette and
 * setting it back; the others draw with the caller's painter or measure a line of text for it.
 */
#include "QuelboChromePainting.h"

#include "QuelboChromeColors.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace QuelboChromePainting {

namespace {
void setColours(QWidget *widget, const QColor &colour, std::initializer_list<QPalette::ColorRole> roles)
{
    // Starting from the present palette keeps the colours of the roles not listed. Without a
    // group, setColor covers active, inactive and disabled alike.
    QPalette palette = widget->palette();
    for (const QPalette::ColorRole role : roles)
        palette.setColor(role, colour);
    widget->setPalette(palette);
}
} // namespace

void setLabelColour(QWidget *widget, const QColor &colour) { setColours(widget, colour, {QPalette::WindowText}); }

void setTextColour(QWidget *widget, const QColor &colour) { setColours(widget, colour, {QPalette::WindowText, QPalette::Text}); }

void setTextAndButtonColour(QWidget *widget, const QColor &colour)
{
    setColours(widget, colour, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText});
}

void setFill(QWidget *widget, const QColor &colour)
{
    setColours(widget, colour, {QPalette::Window});
    // A plain widget does not paint its Window colour unless this is on.
    widget->setAutoFillBackground(true);
}

void useDialogColours(QWidget *sheet, const QuelboChromeColors &ink)
{
    QPalette colours = sheet->palette();
    colours.setColor(QPalette::Window, ink.colour(QuelboColourRole::canvas));
    colours.setColor(QPalette::WindowText, ink.colour(QuelboColourRole::text));
    sheet->setPalette(colours);
}

void drawSymbol(QPainter &painter, const QWidget *device, const QRectF &frame, const QString &symbol, const QColor &color,
                qreal points, bool heavy)
{
    // Without a device the image is rendered at one pixel per point.
    const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
    // Line icons fill their square; a glyph set at `points` is about that tall.
    const qreal side = std::min(points, std::min(frame.width(), frame.height()));
    // Rendered in device pixels and then tagged with the ratio, so it stays sharp: side 16 at
    // ratio 2 asks for 32 pixels and still covers 16 points.
    QImage image = QuelboIcons::render(symbol, color, int(std::round(side * ratio)), heavy);
    if (image.isNull())
        return;
    image.setDevicePixelRatio(ratio);
    const QPointF origin(frame.center().x() - side / 2, frame.center().y() - side / 2);
    painter.drawImage(origin, image);
}

void fillRounded(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color)
{
    if (color.alpha() == 0)
        return;
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    // Smooth corners depend on the caller having turned antialiasing on; no hint is set here.
    painter.fillPath(path, color);
}

void drawBottomRule(QPainter &painter, const QRectF &bounds, const QColor &color)
{
    // A QRectF's bottom is its top plus its height, so one less puts the rule just inside the
    // edge.
    painter.fillRect(QRectF(bounds.left(), bounds.bottom() - 1, bounds.width(), 1), color);
}

int lineHeight(const QFont &font)
{
    const QFontMetricsF metrics(font);
    // Each part is rounded up by itself: ascent 11.2 and descent 3.1 give 12 + 4 + 1 = 17, where
    // rounding their sum would give 16.
    return int(std::ceil(metrics.ascent()) + std::ceil(metrics.descent())) + 1;
}

QRectF lineBox(const QRectF &box, const QFont &font)
{
    const qreal needed = lineHeight(font);
    if (box.height() >= needed)
        return box;
    // A box 14 high that needs 17 grows by 1.5 above and 1.5 below.
    const qreal grow = (needed - box.height()) / 2;
    return box.adjusted(0, -grow, 0, grow);
}

} // namespace QuelboChromePainting
