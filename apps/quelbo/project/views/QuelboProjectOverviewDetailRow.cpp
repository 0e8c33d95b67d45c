/*
 * Shows one label and value pair and keeps the value cut to the room it has. setRow stores the
 * whole row, and the value label's text is worked out again from that stored copy when a row is
 * set or the widget is resized. Colours follow the row's tone and this widget's palette, so they
 * are redone when either changes.
 */
#include "QuelboProjectOverviewDetailRow.h"

#include "QuelboProjectSettingsValueRow.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

QuelboProjectOverviewDetailRow::QuelboProjectOverviewDetailRow(QWidget *parent)
    : QWidget(parent)
    , title_(new QLabel(this))
    , value_(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(QuelboSpacing::wide);
    title_->setFont(QuelboStyle::font(QuelboTextSize::callout));
    title_->setFixedWidth(titleWidth);
    title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    value_->setFont(QuelboStyle::font(QuelboTextSize::callout));
    value_->setWordWrap(true);
    value_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    value_->setTextFormat(Qt::PlainText);
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Ignored keeps the text's own width out of the layout: the column sets the label's width and
    // fit() cuts the text to it, so a long value cannot widen the row.
    value_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Both labels start at the top, so their first lines share a baseline.
    layout->addWidget(title_, 0, Qt::AlignTop);
    layout->addWidget(value_, 1, Qt::AlignTop);
    title_->setTextFormat(Qt::PlainText);
    applyColours();
}

void QuelboProjectOverviewDetailRow::setRow(const QuelboProjectOverviewRow &row)
{
    // Compared before row_ is overwritten, or the old tone would be lost. The constructor has
    // already coloured for the default primary tone, so a first primary row needs no recolouring.
    const bool recolour = row.tone != row_.tone;
    row_ = row;
    // The column width is fixed, so the label is shortened once here and not again on resize.
    const QString title = title_->fontMetrics().elidedText(row.title, Qt::ElideRight, titleWidth);
    title_->setText(title);
    title_->setToolTip(title == row.title ? QString() : row.title);
    value_->setToolTip(row.help.value_or(row.value));
    if (recolour)
        applyColours();
    fit();
}

void QuelboProjectOverviewDetailRow::fit()
{
    // Starts from row_.value, not from the label's text, which may already be cut; a wider row can
    // then show more again.
    value_->setText(QuelboProjectSettingsValueRow::fittedText(row_.value, value_->fontMetrics(), value_->width(), 2));
}

void QuelboProjectOverviewDetailRow::applyColours()
{
    QPalette titleColours = title_->palette();
    titleColours.setColor(QPalette::WindowText, quelboSettingsToneColor(QuelboSettingsTone::secondary, palette()));
    title_->setPalette(titleColours);
    QPalette valueColours = value_->palette();
    valueColours.setColor(QPalette::WindowText, quelboSettingsToneColor(row_.tone, palette()));
    value_->setPalette(valueColours);
}

void QuelboProjectOverviewDetailRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fit();
}

void QuelboProjectOverviewDetailRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // applyColours sets palettes on the two labels only, so it does not bring this event back to
    // the row itself.
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}
