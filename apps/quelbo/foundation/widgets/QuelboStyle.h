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

// The corner radii, in device-independent pixels, of what is drawn rounded,
// from the finest to the roundest. An outline stroked half a line inside its
// shape takes its radius less half a line.
namespace QuelboRadius {
inline constexpr int hairline = 1; // a bar a line or two wide
inline constexpr int tight = 2;    // a track, a mark, the inner edge of a focus ring
inline constexpr int narrow = 3;   // a scroll handle, a check box, a placeholder line
inline constexpr int small = 4;    // a chip, a run of code, a note in a corner
inline constexpr int control = 5;  // buttons and fields; the hover and selection of a row
inline constexpr int row = 6;      // list items, tab and find fields, code boxes
inline constexpr int card = 7;     // cards and boxes inside a pane
inline constexpr int panel = 8;    // panels, badges, the composer's field
inline constexpr int surface = 9;  // the workspace's cards
inline constexpr int popup = 10;   // popups, bubbles and tiles
inline constexpr int pill = 12;    // attachment chips
inline constexpr int swatch = 13;  // the theme swatches of the settings
inline constexpr int window = 14;  // the launcher's search box
} // namespace QuelboRadius

// The sizes of the application's own controls, in device-independent pixels,
// named by what the control is. Text is measured, never sized here.
namespace QuelboControlSize {
inline constexpr int dot = 6;             // a status or running dot
inline constexpr int bar = 6;             // the thickness of a progress or busy bar
inline constexpr int badge = 8;           // a status dot beside a title
inline constexpr int captionGlyph = 11;   // a glyph beside a caption
inline constexpr int smallGlyph = 12;     // a glyph beside a line of small text
inline constexpr int divider = 14;        // the length of a divider between the controls of a row
inline constexpr int bodyGlyph = 14;      // a glyph beside body text
inline constexpr int glyph = 16;          // a row's or a header's icon
inline constexpr int smallButton = 18;    // a close or menu button inside a row; a header's icon
inline constexpr int rowButton = 20;      // a text or icon button inside a header row
inline constexpr int columnHeader = 21;   // the titles over a list's columns
inline constexpr int field = 22;          // a compact field or tool button
inline constexpr int iconButton = 24;     // a tool button with an icon; a field of a dialog
inline constexpr int footer = 25;         // a pane's footer bar, a filter field
inline constexpr int header = 26;         // a list's header and the status bar
inline constexpr int tile = 28;           // a tab bar; a tile holding a glyph
inline constexpr int listHeader = 30;     // the header of a column of resources or variables; a large button
inline constexpr int paneHeader = 32;     // a pane's title bar and the rail's buttons
inline constexpr int sectionHeader = 42;  // the header of a services section, a palette or a settings column
inline constexpr int toolbar = 46;        // the window's toolbar and the launcher's rows and search box
inline constexpr int busyBar = 60;        // the length of a busy bar
inline constexpr int loadingBar = 160;    // the length of a progress bar alone on a page
inline constexpr int appIcon = 50;        // the application's icon in the launcher
inline constexpr int artwork = 96;        // the picture of an empty state
} // namespace QuelboControlSize

// The bounds of panes, columns and windows, in device-independent pixels:
// the least and the most a pane takes in a splitter, and the sizes of
// dialogs whose text wraps to their width.
namespace QuelboExtent {
inline constexpr int compact = 90;   // a list that shows a few rows
inline constexpr int small = 120;    // a transcript or a picture at its smallest
inline constexpr int narrow = 180;   // a sidebar or a list at its narrowest
inline constexpr int regular = 220;  // a list column; a details pane at its shortest
inline constexpr int medium = 280;   // a details pane or an editor at its narrowest
inline constexpr int wide = 320;     // a side panel at its narrowest
inline constexpr int wider = 420;    // the most a sidebar or a list grows
inline constexpr int broad = 560;    // a column of text: a message, the launcher's
inline constexpr int page = 920;     // the widest a page of reading text grows
inline constexpr int dialog = 520;   // the width of a dialog
inline constexpr int wideDialog = 620; // the width of a dialog that explains a set-up
inline constexpr int dialogHeight = 330; // the height of a short dialog
inline constexpr int tallDialog = 480;   // the height of a dialog with a list
inline constexpr int window = 620;   // the height of the launcher window at its smallest
inline constexpr int launcher = 700; // the width of the launcher window at its smallest
} // namespace QuelboExtent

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
// The width `characters` average characters of a widget's font take, for a
// field or a label sized to the text it will hold.
int textWidth(const QWidget *widget, int characters);
// The height of `lines` lines of a widget's font.
int textHeight(const QWidget *widget, int lines);
// A colour as a style sheet writes it.
QString sheetColour(const QColor &colour);

// A style sheet with spacing, line and radius tokens expanded: "space(NAME)"
// becomes the pixels of that step of the spacing scale ("padding: space(tight)
// space(regular)" reads "padding: 2px 8px"), "line(NAME)" the pixels of that
// border width ("border: line(hairline) solid" reads "border: 1px solid") and
// "radius(NAME)" those of that corner radius ("border-radius: radius(control)"
// reads "border-radius: 5px"). An unknown name is left as it stands, so the
// sheet visibly fails to apply.
QString sheet(const QString &text);

} // namespace QuelboStyle
