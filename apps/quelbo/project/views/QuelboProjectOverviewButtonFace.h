#pragma once

#include "QuelboProjectOverviewContent.h"

class QPushButton;
class QWidget;

// The small buttons of the project overview: title and icon beside it in
// the small control size, a tooltip only where the content gives one.
namespace QuelboProjectOverviewButtonFace {

QPushButton *make(QWidget *parent);
void apply(QPushButton *button, const QuelboProjectOverviewButton &face);
// The icon again in the button's text colour, after a palette change.
void repaintIcon(QPushButton *button);

} // namespace QuelboProjectOverviewButtonFace
