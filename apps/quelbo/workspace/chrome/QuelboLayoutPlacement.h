#pragma once

#include <QList>
#include <Qt>

class QBoxLayout;
class QWidget;

// Widgets that outlive a refresh, put where a refresh wants them.
namespace QuelboLayoutPlacement {

// Puts the widgets in the layout from index `first` on, in their order,
// before what follows them, and shows them. A widget already in its place
// is left alone and none is hidden on the way, so the control the user
// stands on keeps the keyboard and the one under the pointer its hover.
void place(QBoxLayout &layout, int first, const QList<QWidget *> &widgets, Qt::Alignment alignment = {});

} // namespace QuelboLayoutPlacement
