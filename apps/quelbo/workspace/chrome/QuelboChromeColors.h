#pragma once

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"

#include <QColor>

class QPalette;
class QWidget;

// The chrome's colours: the selected theme in one appearance, asked for by
// the style's colour roles. The view that observes the theme builds one and
// hands it down by value; controls never read the theme themselves.
//
// The application is dark by design; should a window be light (a light
// window palette), the tones are black at the same opacities, the panel and
// canvas follow the window's own colours and the gold is a shade deeper, so
// the chrome stays legible.
struct QuelboChromeColors {
    bool isDark = true;

    static QuelboChromeColors fromPalette(const QuelboPalette &palette, bool isDark = true);
    // The selected theme in the appearance of `appearance`.
    static QuelboChromeColors make(const QuelboPalette &palette, const QPalette &appearance);
    // The process-wide theme in the appearance of `context`.
    static QuelboChromeColors current(const QWidget *context);
    static bool isDarkAppearance(const QPalette &appearance);
    // The same theme in the appearance of `appearance`.
    QuelboChromeColors inAppearance(const QPalette &appearance) const { return make(palette_, appearance); }

    // Views ask for every colour by its role.
    QColor colour(QuelboColourRole role) const { return QuelboStyle::colour(role, palette_, isDark); }

    // A palette colour with an opacity applied where it is drawn.
    static QColor withOpacity(QColor color, qreal opacity) { return QuelboStyle::withOpacity(color, opacity); }

    bool operator==(const QuelboChromeColors &) const = default;

private:
    // The theme's hues, read only through the roles.
    QuelboPalette palette_;
};
