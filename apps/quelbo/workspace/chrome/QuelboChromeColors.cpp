#include "QuelboChromeColors.h"

#include <QPalette>
#include <QWidget>

QuelboChromeColors QuelboChromeColors::fromPalette(const QuelboPalette &palette, bool isDark)
{
    QuelboChromeColors ink;
    ink.palette = palette;
    ink.isDark = isDark;
    return ink;
}

bool QuelboChromeColors::isDarkAppearance(const QPalette &appearance) { return appearance.color(QPalette::Window).lightness() < 128; }

QuelboChromeColors QuelboChromeColors::make(const QuelboPalette &palette, const QPalette &appearance)
{
    const bool dark = isDarkAppearance(appearance);
    QuelboPalette colours = palette;
    if (!dark) {
        colours.panel = appearance.color(QPalette::Window);
        colours.canvas = appearance.color(QPalette::Window).darker(106);
        // A deeper gold keeps edges, underlines and active glyphs visible on light tiles.
        colours.gold = palette.gold.darker(118);
    }
    return fromPalette(colours, dark);
}

QuelboChromeColors QuelboChromeColors::current(const QWidget *context)
{
    return make(QuelboThemeManager::shared().palette(), context ? context->palette() : QPalette());
}

QColor QuelboChromeColors::withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QColor QuelboChromeColors::tone(qreal opacity) const
{
    return isDark ? QColor::fromRgbF(1, 1, 1, float(opacity)) : QColor::fromRgbF(0, 0, 0, float(opacity));
}
