#pragma once

#include "apps/quelbo/foundation/widgets/QuelboTheme.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <limits>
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
// `text` with each line no longer than `columns` characters, cut after its
// last whole word that fits (a word longer than the line is cut there):
// a preview never shows half a name or half a string.
QString fittedSample(const QString &text, int columns);
// The sample fitted to `columns` as HTML: each highlighted span in its
// colour, the rest in the foreground colour. `colourOf` gives a syntax
// role's colour.
QString sampleHtml(const QColor &foreground, const std::function<QColor(int role)> &colourOf,
                   int columns = std::numeric_limits<int>::max());

} // namespace QuelboAppearancePaneContent
