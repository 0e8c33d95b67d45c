#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

void paint(QPainter &painter, const QuelboChromeColors &ink, const QuelboChromeColors *shared, const QuelboPalette &theme)
{
    painter.setPen(ink.palette.gold);
    painter.fillRect(rect, QuelboChromeColors::withOpacity(ink().palette.blue, 0.2));
    painter.setBrush(shared->palette.panel);
    painter.setPen(QPen(ink.secondaryText(), 1));
    painter.fillRect(rect, shared->hoverFill());
    // A palette of its own takes a person: which appearance is it drawn in?
    painter.setPen(theme.gold);
}
