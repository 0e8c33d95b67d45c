#pragma once

#include <QColor>
#include <QFont>

struct QuelboChromeColors;
class QAbstractScrollArea;
class QLabel;
class QuelboBoxField;
class QuelboCheckBox;
class QString;
class QWidget;

// The look the results dock's surfaces share, made of the style's tokens: the
// surface font, text areas without frames on the panel with thin indicators in
// the theme's tones, and the small rounded input fields. Their colours are the
// style's roles (QuelboChromeColors::colour).
namespace QuelboDockStyle {

// The monospaced system font at the footnote size, as terminal and run text use.
QFont surfaceFont();
// A one-line plain-text label in a font and colour.
QLabel *label(const QString &text, const QFont &font, const QColor &colour, QWidget *parent);
void setTextColour(QLabel *label, const QColor &colour);
// A frameless text area on no background of its own, with a thin scroll indicator.
void styleTextArea(QAbstractScrollArea *area, const QuelboChromeColors &ink);
// A checkbox whose box is drawn in the theme's tones (the platform's box vanishes on a dark panel).
void styleCheckBox(QuelboCheckBox *box, const QuelboChromeColors &ink, const QFont &font);
// A plain field on the ink's panel colour, rounded and padded beside its text.
// `bordered` adds a hairline border, for a field on the panel's own colour.
void styleField(QuelboBoxField *field, const QuelboChromeColors &ink, const QFont &font, bool bordered = false);

} // namespace QuelboDockStyle
