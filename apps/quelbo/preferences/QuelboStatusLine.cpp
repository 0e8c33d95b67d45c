/*
 * Builds the small pieces of text and icon that settings panes share, and a status line that joins
 * a symbol to wrapping text. A tone is turned into a colour in one place, and both the symbol and
 * the text are painted from it. The status line keeps its last symbol and tone, so it can paint
 * itself again when the palette or theme changes without the caller repeating the message.
 */
#include "QuelboStatusLine.h"

#include "QuelboSettingsForm.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QBoxLayout>
#include <QEvent>

namespace {

void useSecondaryText(QLabel *label)
{
    // The colour starts from the application's palette, and only the WindowText role of the
    // label's own palette is replaced.
    QPalette palette = label->palette();
    QColor text = QApplication::palette().color(QPalette::WindowText);
    text.setAlphaF(0.6f);
    palette.setColor(QPalette::WindowText, text);
    label->setPalette(palette);
}

} // namespace

QColor QuelboPaneStyle::toneColor(QuelboStatusLine::Tone tone)
{
    switch (tone) {
    case QuelboStatusLine::Tone::success:
        return QuelboStyle::colour(QuelboColourRole::success);
    case QuelboStatusLine::Tone::warning:
        return QuelboStyle::colour(QuelboColourRole::warning);
    case QuelboStatusLine::Tone::failure:
        return QuelboStyle::colour(QuelboColourRole::error);
    case QuelboStatusLine::Tone::plain:
        return QApplication::palette().color(QPalette::WindowText);
    case QuelboStatusLine::Tone::secondary:
        // Secondary leaves the switch and takes the faded text colour built below; the other tones
        // have returned by then.
        break;
    }
    QColor text = QApplication::palette().color(QPalette::WindowText);
    text.setAlphaF(0.6f);
    return text;
}

QLabel *QuelboPaneStyle::label(const QString &text, qreal points, QFont::Weight weight, bool secondary, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(QuelboStyle::font(points, weight));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (secondary) {
        label->setProperty("quelboSecondary", true);
        useSecondaryText(label);
    }
    return label;
}

void QuelboPaneStyle::setSymbol(QLabel *label, const QString &name, const QColor &color, int points)
{
    // The pixmap is made for the label's present pixel ratio, so it has to be set again if that
    // ratio changes.
    label->setPixmap(QuelboIcons::pixmap(name, color, points, label->devicePixelRatioF()));
}

QLabel *QuelboPaneStyle::symbol(const QString &name, const QColor &color, int points, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The box is four larger than the symbol: a symbol of 14 sits centred in an 18 by 18 label.
    label->setFixedSize(points + 4, points + 4);
    label->setAlignment(Qt::AlignCenter);
    setSymbol(label, name, color, points);
    return label;
}

QWidget *quelboAddLayoutRow(QuelboSettingsFormSection *section, QBoxLayout *row)
{
    // The holder takes ownership of the row and becomes parent of the widgets in it, so the row
    // must not already belong to another widget.
    auto *holder = new QWidget;
    row->setContentsMargins(0, 0, 0, 0);
    holder->setLayout(row);
    section->addRow(holder);
    return holder;
}

QuelboStatusLine::QuelboStatusLine(QWidget *parent, qreal points)
    : QWidget(parent)
    , points_(points)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(QuelboSpacing::small);
    icon_ = new QLabel(this);
    // Fractions are cut off: 13.5 points give a 17 by 17 box, and repaintIcon() draws the symbol
    // at 14.
    icon_->setFixedSize(int(points) + 4, int(points) + 4);
    label_ = QuelboPaneStyle::label(QString(), points, QFont::Normal, false, this);
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addWidget(label_, 1);
}

void QuelboStatusLine::showText(const QString &text, const QString &symbol, Tone tone)
{
    label_->setText(text);
    // Symbol and tone are stored before repaintIcon(), which reads both.
    symbol_ = symbol;
    tone_ = tone;
    repaintIcon();
    setVisible(true);
}

QString QuelboStatusLine::text() const
{
    return label_->text();
}

void QuelboStatusLine::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The label's palette set in repaintIcon() sends its event to the label, not to this widget,
    // so this does not loop.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        repaintIcon();
}

void QuelboStatusLine::repaintIcon()
{
    const QColor color = QuelboPaneStyle::toneColor(tone_);
    // A hidden icon gives up its place in the layout, so text without a symbol starts at the left
    // edge.
    icon_->setVisible(!symbol_.isEmpty());
    if (!symbol_.isEmpty())
        QuelboPaneStyle::setSymbol(icon_, symbol_, color, int(points_) + 1);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, tone_ == Tone::secondary ? QuelboPaneStyle::toneColor(Tone::secondary)
                                           : tone_ == Tone::plain   ? QApplication::palette().color(QPalette::WindowText)
                                                                    : color);
    label_->setPalette(palette);
}
