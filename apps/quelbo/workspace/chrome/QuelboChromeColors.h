#pragma once

#include "apps/quelbo/foundation/QuelboTheme.h"

#include <QColor>

class QPalette;
class QWidget;

// The chrome's colours: the selected theme's palette and six tones of white
// at fixed opacities. The view that observes the theme builds one and hands
// it down by value; controls never read the theme themselves.
//
// The application is dark by design; should a window be light (a light
// window palette), the tones are black at the same opacities, the panel and
// canvas follow the window's own colours and the gold is a shade deeper, so
// the chrome stays legible.
struct QuelboChromeColors {
    QuelboPalette palette;
    bool isDark = true;

    static QuelboChromeColors fromPalette(const QuelboPalette &palette, bool isDark = true);
    // The selected theme in the appearance of `appearance`.
    static QuelboChromeColors make(const QuelboPalette &palette, const QPalette &appearance);
    // The process-wide theme in the appearance of `context`.
    static QuelboChromeColors current(const QWidget *context);
    static bool isDarkAppearance(const QPalette &appearance);

    QColor primaryText() const { return tone(0.88); }
    QColor secondaryText() const { return tone(0.5); }
    QColor tertiaryText() const { return tone(0.3); }
    QColor hairline() const { return tone(0.085); }
    QColor dividerLine() const { return tone(0.14); }
    QColor hoverFill() const { return tone(0.06); }

    // A palette colour with an opacity applied where it is drawn.
    static QColor withOpacity(QColor color, qreal opacity);

    bool operator==(const QuelboChromeColors &) const = default;

private:
    QColor tone(qreal opacity) const;
};
