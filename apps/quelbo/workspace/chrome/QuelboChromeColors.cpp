/*
 * Builds colour values along one path: the shared theme and a widget's palette go in, the theme is
 * adapted to the light or dark appearance, and the result is stored with its darkness flag.
 */
#include "QuelboChromeColors.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QPalette>
#include <QWidget>

QuelboChromeColors QuelboChromeColors::fromPalette(const QuelboPalette &palette, bool isDark)
{
    QuelboChromeColors ink;
    ink.palette_ = palette;
    ink.isDark = isDark;
    return ink;
}

bool QuelboChromeColors::isDarkAppearance(const QPalette &appearance) { return QuelboStyle::isDarkAppearance(appearance); }

QuelboChromeColors QuelboChromeColors::make(const QuelboPalette &palette, const QPalette &appearance)
{
    return fromPalette(QuelboStyle::paletteInAppearance(palette, appearance), isDarkAppearance(appearance));
}

QuelboChromeColors QuelboChromeColors::current(const QWidget *context)
{
    // A null context falls back to a default QPalette.
    return make(QuelboThemeManager::shared().palette(), context ? context->palette() : QPalette());
}
