#pragma once

#include <QColor>
#include <QFont>

struct QuelboInk;
class QAbstractScrollArea;
class QLineEdit;

// The look the results dock's surfaces share: the surface font, text areas
// without frames on the panel with thin indicators in the theme's tones, and
// the small rounded input fields.
namespace QuelboDockStyle {

// The monospaced system font at 10.5 points, as terminal and run text use.
QFont surfaceFont();
// The Stop red.
QColor stopColour();
// The running green.
QColor runningColour(const QuelboInk &ink);
// A frameless text area on no background of its own, with a thin scroll indicator.
void styleTextArea(QAbstractScrollArea *area, const QuelboInk &ink);
// A plain field on the ink's panel colour, rounded with radius 5 and padded 7 points.
void styleField(QLineEdit *field, const QuelboInk &ink, const QFont &font);

} // namespace QuelboDockStyle
