#pragma once

#include "apps/quelbo/foundation/QuelboTheme.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What the Appearance pane shows of each application theme, apart from its
// widgets.
namespace QuelboAppearancePaneContent {

struct Card {
    QuelboAppTheme theme;
    QString title;
    QString symbol;
    QString description;
};

// The four themes in their order.
QList<Card> cards();
// What assistive technologies read for a card: "Title. Description".
QString accessibleName(const Card &card);
// The Python sample of every preview: five lines, no final line break.
QString sampleText();
// The sample as HTML: each highlighted span in its colour, the rest in the
// foreground colour. `colourOf` gives a syntax role's colour.
QString sampleHtml(const QColor &foreground, const std::function<QColor(int role)> &colourOf);

} // namespace QuelboAppearancePaneContent
