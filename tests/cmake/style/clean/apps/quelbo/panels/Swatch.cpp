#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

// Colours asked for by role; a colour's blue() is one of its channels.
void paint(QPainter &painter, const QuelboChromeColors &ink, const QuelboPalette &theme)
{
    painter.setPen(ink.colour(QuelboColourRole::highlight));
    painter.fillRect(rect, QuelboStyle::colour(QuelboColourRole::selection, theme, ink.isDark));
    const int channel = ink.colour(QuelboColourRole::accent).blue();
}
