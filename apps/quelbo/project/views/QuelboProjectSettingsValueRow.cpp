/*
 * Shows one read-only settings value, either as a compact path view or as a label cut to about two
 * lines. setStatus() picks the form: a value starting with a slash, given a base folder, becomes a
 * location view, and anything else goes to setPlain(). The full text stays in value_, so fit() can
 * cut it afresh for a new value or a new width, and the tone is kept so a palette change can
 * recolour the label.
 */
#include "QuelboProjectSettingsValueRow.h"

#include "apps/quelbo/editor/common/QuelboMarkerColors.h"
#include "apps/quelbo/foundation/widgets/QuelboCompactLocationView.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

QColor quelboSettingsToneColor(QuelboSettingsTone tone, const QPalette &palette)
{
    const bool dark = palette.color(QPalette::Window).lightnessF() < 0.5;
    switch (tone) {
    case QuelboSettingsTone::primary:
        return palette.color(QPalette::WindowText);
    case QuelboSettingsTone::secondary:
        return QuelboMarkerColors::withAlpha(palette.color(QPalette::WindowText), 0.55);
    // A light window takes the deeper shades, so the words stay legible.
    case QuelboSettingsTone::green:
        return QuelboAppThemes::statusColours(dark).success;
    case QuelboSettingsTone::orange:
        return QuelboAppThemes::statusColours(dark).warning;
    case QuelboSettingsTone::red:
        return QuelboAppThemes::statusColours(dark).error;
    }
    return palette.color(QPalette::WindowText);
}

QuelboProjectSettingsValueRow::QuelboProjectSettingsValueRow(QWidget *parent)
    : QWidget(parent)
    , layout_(new QHBoxLayout(this))
    , label_(new QLabel(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    label_->setFont(QuelboStyle::font(QuelboTextSize::callout));
    label_->setWordWrap(true);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The layout ignores the label's own text width, so a long value cannot widen the form; fit()
    // cuts the text to the width the label is given.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout_->addWidget(label_, 1);
}

QString QuelboProjectSettingsValueRow::fittedText(const QString &text, const QFontMetrics &metrics, int width, int lines)
{
    if (width <= 0)
        return text;
    // Word wrapping loses some of every line; a little room is kept back.
    const int room = width * lines - metrics.averageCharWidth() * 4 * lines;
    // With 200 pixels, two lines and an average character of 7, room is 400 - 56 = 344: a
    // 340-pixel text stays whole, a 350-pixel one is cut.
    if (metrics.horizontalAdvance(text) <= room)
        return text;
    // For a single line room is less than width, so width is the floor of the cut.
    return metrics.elidedText(text, Qt::ElideMiddle, std::max(room, width));
}

void QuelboProjectSettingsValueRow::setStatus(const QuelboRunSettingsStatus &status, const std::optional<QString> &pathRoot,
                                         bool revealsInFinder)
{
    const bool asLocation = status.value.startsWith(QLatin1Char('/')) && pathRoot.has_value();
    if (asLocation) {
        // The view gets its text and colour when built, so a new value or tone means a new view.
        if (!location_ || location_->value() != status.value || tone_ != status.tone) {
            delete location_;
            location_ = new QuelboCompactLocationView(status.value, pathRoot, quelboSettingsToneColor(status.tone, palette()),
                                                      revealsInFinder, this);
            layout_->addWidget(location_, 1);
        }
        value_ = status.value;
        tone_ = status.tone;
        label_->hide();
        return;
    }
    setPlain(status.value, status.tone, status.help);
}

void QuelboProjectSettingsValueRow::setPlain(const QString &value, QuelboSettingsTone tone, const std::optional<QString> &help)
{
    delete location_;
    location_ = nullptr;
    label_->show();
    value_ = value;
    tone_ = tone;
    // A present but empty help is an empty tooltip, not the value.
    label_->setToolTip(help.value_or(value));
    applyColour();
    fit();
}

QString QuelboProjectSettingsValueRow::shownText() const
{
    return location_ ? QString() : label_->text();
}

void QuelboProjectSettingsValueRow::fit()
{
    // Cut from value_, not from the label's present text, so a wider row brings back characters
    // lost in a narrower one.
    label_->setText(fittedText(value_, label_->fontMetrics(), label_->width(), 2));
}

void QuelboProjectSettingsValueRow::applyColour()
{
    // The tone is worked out from the row's palette, since the label's WindowText already holds
    // the previous tone's colour.
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, quelboSettingsToneColor(tone_, palette()));
    label_->setPalette(p);
}

void QuelboProjectSettingsValueRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!location_)
        fit();
}

void QuelboProjectSettingsValueRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColour();
}
