#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>

// The system's named colours that the native editor falls back to and marks
// with (breakpoints, diagnostics, coverage, the debugger's line).
namespace QuelboMarkerColors {
inline const QColor blue{0x0a, 0x84, 0xff};
inline const QColor teal{0x40, 0xc8, 0xe0};
inline const QColor green{0x30, 0xd1, 0x58};
inline const QColor orange{0xff, 0x9f, 0x0a};
inline const QColor purple{0xbf, 0x5a, 0xf2};
inline const QColor red{0xff, 0x45, 0x3a};
inline const QColor yellow{0xff, 0xd6, 0x0a};

inline QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}
// The strength of marks that are out of date (a check that runs anew).
inline constexpr qreal staleMarkAlpha = 0.35;
// Text at reduced strength, as the system's secondary and tertiary labels.
inline QColor secondaryLabel() { return withAlpha(QApplication::palette().color(QPalette::Text), 0.55); }
inline QColor tertiaryLabel() { return withAlpha(QApplication::palette().color(QPalette::Text), 0.3); }
} // namespace QuelboMarkerColors
