#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;
struct QuelboChromeColors;

// Drawing helpers the chrome controls share. Sizes are points, drawn one
// point to one device-independent pixel; fonts come from QuelboStyle.
namespace QuelboChromePainting {

// A symbol of the symbol table drawn in one colour, `points` tall, centred in `frame`.
void drawSymbol(QPainter &painter, const QWidget *device, const QRectF &frame, const QString &symbol, const QColor &color,
                qreal points, bool heavy = false);

// A filled rounded rectangle.
void fillRounded(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color);

// The one-point rule along a control's bottom edge.
void drawBottomRule(QPainter &painter, const QRectF &bounds, const QColor &color);

// Text in one colour on a widget and the widgets it holds: labels alone,
// labels and the text of fields, or those and the titles of buttons.
void setLabelColour(QWidget *widget, const QColor &colour);
void setTextColour(QWidget *widget, const QColor &colour);
void setTextAndButtonColour(QWidget *widget, const QColor &colour);

// A widget filled with one colour, over what is behind it where the colour is
// translucent: a rule or a divider.
void setFill(QWidget *widget, const QColor &colour);

// A sheet's background and text in the chrome's colours.
void useDialogColours(QWidget *sheet, const QuelboChromeColors &ink);

// The height one line of `font` needs so that nothing of it is cut: its
// ascent and descent, plus the pixel that antialiasing spills below the
// descent (where an underscore sits).
int lineHeight(const QFont &font);
// `box` grown about its centre to at least that height, so a line of text
// centred in it is never clipped at the top or bottom.
QRectF lineBox(const QRectF &box, const QFont &font);

} // namespace QuelboChromePainting
