#pragma once

#include "QuelboTheme.h"

#include <QColor>
#include <QFont>
#include <QString>

class QPalette;
class QWidget;

// The style's tokens: every view takes its text sizes, its margins and
// spacings and its colours from here, so the application keeps one look and
// a change of look is made in one place.

// The type scale, in points (drawn one point to one device-independent pixel),
// named by what the text is.
namespace QuelboTextSize {
inline constexpr qreal caption = 9.5;   // badges, counts, secondary lines under a row
inline constexpr qreal footnote = 10.5; // row details, field text, the terminal and run text
inline constexpr qreal body = 11;       // labels, list rows and messages
inline constexpr qreal callout = 12;    // a row's or a card's name, emphasised lines
inline constexpr qreal title = 13;      // section and pane titles
inline constexpr qreal headline = 16;   // the title of a sheet, a window or an empty state
} // namespace QuelboTextSize

// The spacing scale, in device-independent pixels, for layout margins,
// spacings and the padding of style sheets.
namespace QuelboSpacing {
inline constexpr int hairline = 1; // room for a border
inline constexpr int tight = 2;    // a glyph beside its text, stacked lines of one item
inline constexpr int narrow = 4;
inline constexpr int small = 6;
inline constexpr int regular = 8;  // between the controls of a row
inline constexpr int medium = 10;
inline constexpr int wide = 12;    // a panel's or a card's edge
inline constexpr int wider = 14;
inline constexpr int broad = 16;
inline constexpr int section = 20; // between the sections of a sheet
inline constexpr int page = 24;    // a sheet's or a window's edge
} // namespace QuelboSpacing

// The widths of borders and rules, in device-independent pixels.
namespace QuelboLine {
inline constexpr int hairline = 1; // the outline of a field, a card or a button; a rule
inline constexpr int strong = 2;   // a focus ring, the outline of a drop target
inline constexpr int bar = 3;      // the bar down the side of a quotation
} // namespace QuelboLine

// What a colour says. The text tones, the theme's accents and surfaces follow
// the selected theme; the status colours are the same in every theme and
// differ only between the light and the dark appearance.
enum class QuelboColourRole {
    text,          // primary text
    muted,         // secondary text
    faint,         // tertiary text, placeholders, disabled glyphs
    hairline,      // the thinnest rules and borders
    divider,       // dividers and scroll indicators
    hover,         // the fill under the pointer
    accent,        // the theme's accent (links, selection, the focus ring)
    highlight,     // the theme's second accent (active glyphs, edges, underlines)
    selection,     // the fill of the selected or current row, tile or chosen filter (the second accent, faint)
    textSelection, // behind selected text (the accent, half seen through)
    panel,         // panels and surfaces
    canvas,        // the deepest background
    error,         // failures and refusals
    success,       // what went well: passed, installed, connected, saved
    warning,       // needs attention
    info,          // neutral notices
    stop,          // the Stop control and breakpoints
    shadow,        // drop shadows and the outlines of tiles
    scrim,         // dims a window behind a sheet
    // Fixed colours, the same in every theme and appearance.
    onAccent,      // text and glyphs on an accent or status fill (white, for a fixed contrast)
    tint,          // white, that a colour is mixed toward to lighten it
    shade,         // black, that a colour is mixed toward to darken it
};

namespace QuelboStyle {

// The system (or monospaced) font whose em is `points` tall; pass a size of
// the type scale.
QFont font(qreal points, QFont::Weight weight = QFont::Normal, bool monospaced = false);
// The Qt point size that draws `points` one point to one device-independent
// pixel on the primary screen.
qreal qtPointSize(qreal points);

// Whether an appearance (a window's palette) is dark.
bool isDarkAppearance(const QPalette &appearance);
// A theme's palette as shown in an appearance: on a light window the panel
// and canvas follow the window's colours and the second accent is deeper.
QuelboPalette paletteInAppearance(const QuelboPalette &palette, const QPalette &appearance);
// A role's colour in a theme's palette (already in its appearance).
QColor colour(QuelboColourRole role, const QuelboPalette &palette, bool isDark);
// A role's colour in the selected theme, in the appearance of `context`
// (the application's when none).
QColor colour(QuelboColourRole role, const QWidget *context = nullptr);
// The text colour of an appearance at a strength of its own, for what fades
// between the text tones.
QColor textTone(qreal opacity, bool isDark);
// A colour with an opacity applied where it is drawn.
QColor withOpacity(QColor colour, qreal opacity);
// A colour as a style sheet writes it.
QString sheetColour(const QColor &colour);

// A style sheet with spacing and line tokens expanded: "space(NAME)" becomes the
// pixels of that step of the spacing scale ("padding: space(tight) space(regular)"
// reads "padding: 2px 8px") and "line(NAME)" the pixels of that border width
// ("border: line(hairline) solid" reads "border: 1px solid"). An unknown name
// is left as it stands, so the sheet visibly fails to apply.
QString sheet(const QString &text);

} // namespace QuelboStyle
