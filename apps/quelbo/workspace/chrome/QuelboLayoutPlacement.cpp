/*
 * Moves existing widgets into consecutive layout slots, touching only those out of place.
 */
#include "QuelboLayoutPlacement.h"

#include <QBoxLayout>
#include <QWidget>

namespace QuelboLayoutPlacement {

void place(QBoxLayout &layout, int first, const QList<QWidget *> &widgets, Qt::Alignment alignment)
{
    for (int k = 0; k < widgets.size(); ++k) {
        QWidget *widget = widgets.at(k);
        QLayoutItem *at = layout.itemAt(first + k);
        // From A, C, B to A, B, C: A stays, B moves from 2 to 1, and C is then in place.
        if (!at || at->widget() != widget) {
            layout.removeWidget(widget);
            layout.insertWidget(first + k, widget, 0, alignment);
        }
        widget->show();
    }
}

} // namespace QuelboLayoutPlacement
