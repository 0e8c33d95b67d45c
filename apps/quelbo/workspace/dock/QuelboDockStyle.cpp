/*
 * Applies the dock's shared look to widgets that callers create or own, turning colour roles into
 * fonts, palettes and metrics. Colours are read from the ink at the time of the call, so a theme
 * change reaches a widget only when its styling function is called again. The functions keep no
 * state of their own.
 */
#include "QuelboDockStyle.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboBoxField.h"
#include "apps/quelbo/workspace/chrome/QuelboCheckBox.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/chrome/QuelboThinScrollBarStyle.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScrollBar>

namespace QuelboDockStyle {

QFont surfaceFont() { return QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true); }

QLabel *label(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    // The parent owns the label. Plain text format makes markup in the text, such as a tag in a
    // message, appear literally instead of being rendered.
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    setTextColour(label, colour);
    return label;
}

void setTextColour(QLabel *label, const QColor &colour)
{
    // Starting from the label's own palette changes this one role and leaves the others as they
    // were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

void styleTextArea(QAbstractScrollArea *area, const QuelboChromeColors &ink)
{
    area->setFrameShape(QFrame::NoFrame);
    // The viewport is a widget of its own inside the area, so both have their background filling
    // turned off, and the Base role is made transparent too. Whatever lies behind the area then
    // shows through.
    area->viewport()->setAutoFillBackground(false);
    area->setAutoFillBackground(false);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, ink.colour(QuelboColourRole::text));
    palette.setColor(QPalette::Highlight, QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::highlight), 0.3));
    // Selected text keeps its normal colour, which works because the highlight behind it is only
    // 30 percent opaque.
    palette.setColor(QPalette::HighlightedText, ink.colour(QuelboColourRole::text));
    area->setPalette(palette);
    // Thin capsule indicators in the theme's tones instead of the system's bars.
    for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
        QuelboThinScrollBarStyle::apply(bar, ink.colour(QuelboColourRole::divider), ink.colour(QuelboColourRole::faint));
}

void styleCheckBox(QuelboCheckBox *box, const QuelboChromeColors &ink, const QFont &font)
{
    box->setFont(font);
    // Disabled boxes get their own text and rule colours, so the state can be seen without the
    // platform's drawing.
    box->setColours({.text = ink.colour(QuelboColourRole::text),
                     .disabledText = ink.colour(QuelboColourRole::faint),
                     .rule = ink.colour(QuelboColourRole::muted),
                     .disabledRule = ink.colour(QuelboColourRole::divider),
                     .box = ink.colour(QuelboColourRole::panel),
                     .checked = ink.colour(QuelboColourRole::highlight),
                     .mark = ink.colour(QuelboColourRole::shade)});
}

void styleField(QuelboBoxField *field, const QuelboChromeColors &ink, const QFont &font, bool bordered)
{
    field->setFont(font);
    field->setFixedHeight(QuelboControlSize::field);
    field->setPadding(QuelboSpacing::small);
    // The border width is 0 unless asked for, while the divider colour is passed either way.
    field->setLook({ink.colour(QuelboColourRole::panel), ink.colour(QuelboColourRole::divider), bordered ? QuelboLine::hairline : 0, QuelboRadius::control});
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, ink.colour(QuelboColourRole::text));
    palette.setColor(QPalette::Highlight, QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::highlight), 0.35));
    palette.setColor(QPalette::PlaceholderText, ink.colour(QuelboColourRole::faint));
    field->setPalette(palette);
}

} // namespace QuelboDockStyle
