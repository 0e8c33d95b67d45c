/*
 * Shows a caption over a task's text, cut to the space the block has. The full text stays in
 * output_, and fit() derives the visible excerpt from it again on new output and on resize, so a
 * wider block regains characters that a narrower one had dropped.
 */
#include "QuelboProjectTaskOutputBlock.h"

#include "QuelboProjectSettingsValueRow.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

QuelboProjectTaskOutputBlock::QuelboProjectTaskOutputBlock(QWidget *parent)
    : QWidget(parent)
    , title_(new QLabel(this))
    , text_(new QLabel(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(QuelboSpacing::narrow);
    title_->setFont(QuelboStyle::font(QuelboTextSize::body));
    title_->setTextFormat(Qt::PlainText);
    text_->setFont(QuelboStyle::font(QuelboTextSize::body, QFont::Normal, true));
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Ignoring the width hint keeps a long line from pushing the block wider: the layout sets the
    // width and fit() cuts the text to it.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(title_);
    column->addWidget(text_);
    applyColours();
}

QString QuelboProjectTaskOutputBlock::fittedOutput(const QString &text, const QFontMetrics &metrics, int width, int lines)
{
    QStringList all = text.split(QLatin1Char('\n'));
    // A trailing line break ends the last line; it opens no new one.
    if (all.size() > 1 && all.last().isEmpty())
        all.removeLast();
    if (all.size() > lines && lines >= 3) {
        const int tail = (lines - 1) / 2;
        const int head = lines - 1 - tail;
        all = all.mid(0, head) + QStringList{QStringLiteral("…")} + all.mid(all.size() - tail);
    }
    // Without a positive width the lines stay whole.
    if (width > 0)
        for (QString &line : all)
            line = metrics.elidedText(line, Qt::ElideMiddle, width);
    return all.join(QLatin1Char('\n'));
}

void QuelboProjectTaskOutputBlock::setOutput(const QuelboProjectTaskOutput &output)
{
    output_ = output;
    title_->setText(output.title);
    text_->setToolTip(output.output);
    fit();
}

void QuelboProjectTaskOutputBlock::fit()
{
    text_->setText(fittedOutput(output_.output, text_->fontMetrics(), text_->width(), maximumLines));
}

void QuelboProjectTaskOutputBlock::applyColours()
{
    // The colour comes from the block's palette but is set on the label alone, so it sends no
    // PaletteChange back to changeEvent().
    QPalette colours = title_->palette();
    colours.setColor(QPalette::WindowText, quelboSettingsToneColor(QuelboSettingsTone::secondary, palette()));
    title_->setPalette(colours);
}

void QuelboProjectTaskOutputBlock::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fit();
}

void QuelboProjectTaskOutputBlock::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}
