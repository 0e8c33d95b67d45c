#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

void paint(QPainter &painter, const QuelboChromeColors &ink, const QuelboChromeColors *shared, const QuelboPalette &theme)
{
    painter.setPen(ink.colour(QuelboColourRole::highlight));
    painter.fillRect(rect, QuelboChromeColors::withOpacity(ink().colour(QuelboColourRole::accent), 0.2));
    painter.setBrush(shared->colour(QuelboColourRole::panel));
    painter.setPen(QPen(ink.colour(QuelboColourRole::muted), 1));
    painter.fillRect(rect, shared->colour(QuelboColourRole::hover));
    // A palette of its own takes a person: which appearance is it drawn in?
    painter.setPen(theme.gold);
}
