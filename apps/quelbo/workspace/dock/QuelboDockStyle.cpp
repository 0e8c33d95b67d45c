#include "QuelboDockStyle.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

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
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    setTextColour(label, colour);
    return label;
}

void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

namespace {
QString rgba(const QColor &colour) { return QuelboStyle::sheetColour(colour); }
} // namespace

void styleTextArea(QAbstractScrollArea *area, const QuelboChromeColors &ink)
{
    area->setFrameShape(QFrame::NoFrame);
    area->viewport()->setAutoFillBackground(false);
    area->setAutoFillBackground(false);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, ink.colour(QuelboColourRole::text));
    palette.setColor(QPalette::Highlight, QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::highlight), 0.3));
    palette.setColor(QPalette::HighlightedText, ink.colour(QuelboColourRole::text));
    area->setPalette(palette);
    // Thin capsule indicators in the theme's tones instead of the system's bars.
    const QString bar = QuelboStyle::sheet(QStringLiteral(
        "QScrollBar:vertical{background:transparent;width:7px;margin:space(tight) space(hairline) space(tight) 0;}"
        "QScrollBar:horizontal{background:transparent;height:7px;margin:0 space(tight) space(hairline) space(tight);}"
        "QScrollBar::handle{background:%1;border-radius:radius(narrow);min-height:24px;min-width:24px;}"
        "QScrollBar::handle:hover{background:%2;}"
        "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;}"
        "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}"))
                              .arg(rgba(ink.colour(QuelboColourRole::divider)), rgba(ink.colour(QuelboColourRole::faint)));
    area->verticalScrollBar()->setStyleSheet(bar);
    area->horizontalScrollBar()->setStyleSheet(bar);
}

void styleCheckBox(QCheckBox *box, const QuelboChromeColors &ink, const QFont &font)
{
    box->setFont(font);
    box->setStyleSheet(
        QuelboStyle::sheet(QStringLiteral("QCheckBox{color:%1;spacing:space(small);}"
                       "QCheckBox:disabled{color:%2;}"
                       "QCheckBox::indicator{width:11px;height:11px;border:line(hairline) solid %3;border-radius:radius(narrow);background:%4;}"
                       "QCheckBox::indicator:disabled{border-color:%5;}"
                       "QCheckBox::indicator:checked{background:%6;border-color:%6;image:url(%7);}"
                       "QCheckBox::indicator:checked:disabled{background:%5;border-color:%5;}"))
            .arg(rgba(ink.colour(QuelboColourRole::text)), rgba(ink.colour(QuelboColourRole::faint)), rgba(ink.colour(QuelboColourRole::muted)), rgba(ink.colour(QuelboColourRole::panel)),
                 rgba(ink.colour(QuelboColourRole::divider)), rgba(ink.colour(QuelboColourRole::highlight)), QuelboIcons::imagePath(QuelboIcon("checkmark"))));
}

void styleField(QLineEdit *field, const QuelboChromeColors &ink, const QFont &font, bool bordered)
{
    field->setFont(font);
    field->setFixedHeight(QuelboControlSize::field);
    field->setStyleSheet(QuelboStyle::sheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:%4;border-radius:radius(control);padding:0 space(small);"
                                        "selection-background-color:%3;}"))
                             .arg(rgba(ink.colour(QuelboColourRole::panel)), rgba(ink.colour(QuelboColourRole::text)),
                                  rgba(QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::highlight), 0.35)),
                                  bordered ? QuelboStyle::sheet(QStringLiteral("line(hairline) solid ")) + rgba(ink.colour(QuelboColourRole::divider)) : QStringLiteral("none")));
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, ink.colour(QuelboColourRole::faint));
    field->setPalette(palette);
}

} // namespace QuelboDockStyle
