/*
 * Gives the panels' row delegates their common height and state background, painted with a copy of
 * the colours that setInk replaces.
 */
#include "QuelboPanelRowDelegate.h"

#include "QuelboPanelRowPainting.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

QuelboPanelRowDelegate::QuelboPanelRowDelegate(int rowHeight, QObject *parent)
    : QStyledItemDelegate(parent)
    , rowHeight_(rowHeight)
    , ink_(QuelboChromeColors::current(nullptr))
{
}

QSize QuelboPanelRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), rowHeight_};
}

// Selection wins over hover, and a row in neither state gets no fill. Subclasses call this before
// drawing their content and pick the text colour by the result.
bool QuelboPanelRowDelegate::paintBackground(QPainter &painter, const QRectF &box, const QStyleOptionViewItem &option) const
{
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
        QuelboPanelRowPainting::paintSelection(painter, box, ink_);
    else if (option.state & QStyle::State_MouseOver)
        QuelboChromePainting::fillRounded(painter, box, QuelboRadius::control, ink_.colour(QuelboColourRole::hover));
    return selected;
}
