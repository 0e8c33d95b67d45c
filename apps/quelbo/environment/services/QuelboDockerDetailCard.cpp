/*
 * Draws a rounded card of label and value rows, and supplies the heading and the scrolling frame a
 * Docker details page puts around it. The constructor makes the row widgets once; arrange() runs
 * on each resize to set labels beside or above their values and to cut identifiers to the new
 * width. paintEvent() draws the panel, rulings and outline behind the row widgets, from their
 * current geometry. The per-row lists are filled together, so one index means the same row in
 * `rowLayouts_` and `labels_`.
 */
#include "QuelboDockerDetailCard.h"

#include "QuelboDockerTitleLabel.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"

#include <QHBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
constexpr qreal kRadius = QuelboRadius::card;

using QuelboChromePainting::setTextColour;
} // namespace

QuelboDockerDetailCard::QuelboDockerDetailCard(const QList<QuelboDockerRules::DetailRow> &rows, const QuelboChromeColors &ink,
                                               QWidget *parent)
    : QWidget(parent)
    , ink_(ink)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Labels are measured before any row is built, because each one gets the widest width. The
    // font has to match the one set on the labels below, or the column would not fit them.
    const QFontMetrics labelMetrics(QuelboStyle::font(QuelboTextSize::footnote));
    for (const auto &row : rows)
        labelWidth_ = std::max(labelWidth_, labelMetrics.horizontalAdvance(row.label));
    for (const auto &row : rows) {
        auto *line = new QWidget(this);
        line->setMinimumHeight(QuelboControlSize::listHeader);
        auto *layout = new QBoxLayout(QBoxLayout::LeftToRight, line);
        layout->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::small, QuelboSpacing::medium, QuelboSpacing::small);
        layout->setSpacing(QuelboSpacing::wide);
        auto *label = new QLabel(row.label, line);
        label->setFont(QuelboStyle::font(QuelboTextSize::footnote));
        label->setFixedWidth(labelWidth_);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setTextColour(label, ink.colour(QuelboColourRole::faint));
        auto *value = new QLabel(row.value, line);
        value->setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, row.monospaced));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setTextFormat(Qt::PlainText);
        value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A monospaced value is treated as an identifier. The ignored width policy keeps its text
        // from dictating the row's width, and the whole text is stored because arrange() replaces
        // what the label shows.
        if (row.monospaced) {
            value->setMinimumWidth(0);
            value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            identifiers_.append({value, row.value});
        } else {
            value->setWordWrap(true);
        }
        setTextColour(value, ink.colour(QuelboColourRole::text));
        layout->addWidget(label, 0, Qt::AlignTop);
        layout->addWidget(value, 1, Qt::AlignTop);
        column->addWidget(line);
        rows_.append(line);
        rowLayouts_.append(layout);
        labels_.append(label);
        values_.append({row.label, value});
    }
}

void QuelboDockerDetailCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void QuelboDockerDetailCard::arrange()
{
    const bool stack = QuelboDockerRules::stacksDetailRows(width());
    if (stack != stacked_) {
        stacked_ = stack;
        for (int i = 0; i < rowLayouts_.size(); ++i) {
            rowLayouts_[i]->setDirection(stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
            rowLayouts_[i]->setSpacing(stack ? QuelboSpacing::hairline : QuelboSpacing::wide);
            // The fixed width set both limits, so both are released to let a stacked label use the
            // full row.
            if (stack)
                labels_[i]->setMinimumWidth(0), labels_[i]->setMaximumWidth(QWIDGETSIZE_MAX);
            else
                labels_[i]->setFixedWidth(labelWidth_);
        }
    }
    // Cuts from the full text on every resize, not from what is shown, so a widened card regains
    // its characters; text that fits comes back whole.
    for (const Identifier &identifier : std::as_const(identifiers_)) {
        const int room = std::max(24, identifier.value->width());
        identifier.value->setText(identifier.value->fontMetrics().elidedText(identifier.full, Qt::ElideMiddle, room));
    }
}

// The first row wins when labels repeat. For an identifier, the returned label's text may be the
// cut form.
QLabel *QuelboDockerDetailCard::valueLabel(const QString &label) const
{
    for (const auto &[name, value] : values_)
        if (name == label)
            return value;
    return nullptr;
}

void QuelboDockerDetailCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel outline sharp and inside the widget: a card 300
    // wide is outlined from 0.5 to 299.5.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(shape, kRadius, kRadius);
    painter.fillPath(path, QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::panel), 0.55));
    // The clip keeps the rulings inside the rounded corners. It is lifted before the outline is
    // drawn, as it would cut off the outer half of that stroke.
    painter.save();
    painter.setClipPath(path);
    // bottom() is the last pixel inside the row, so a row at y 0 that is 30 high is ruled at 29.
    for (QWidget *row : rows_)
        painter.fillRect(QRectF(0, row->geometry().bottom(), width(), 1), ink_.colour(QuelboColourRole::hairline));
    painter.restore();
    painter.setPen(QPen(ink_.colour(QuelboColourRole::hairline), 1));
    painter.drawPath(path);
}

// The returned row is in no layout yet; the caller has to add it to one, after or before appending
// its own controls.
QuelboDockerDetailHeading makeDockerDetailHeading(QWidget *content, const QPixmap &symbol, const QString &title,
                                                  const QString &subtitle, const QColor &subtitleColour, const QuelboChromeColors &ink)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(QuelboSpacing::medium);
    auto *icon = new QLabel(content);
    icon->setPixmap(symbol);
    icon->setFixedSize(QuelboControlSize::iconButton, QuelboControlSize::iconButton);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(QuelboSpacing::tight);
    auto *titleLabel = new QuelboDockerTitleLabel(title, content);
    titleLabel->setFont(QuelboStyle::font(QuelboTextSize::headline, QFont::DemiBold));
    setTextColour(titleLabel, ink.colour(QuelboColourRole::text));
    auto *subtitleLabel = new QLabel(subtitle, content);
    subtitleLabel->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    subtitleLabel->setTextFormat(Qt::PlainText);
    subtitleLabel->setWordWrap(true);
    setTextColour(subtitleLabel, subtitleColour);
    lines->addWidget(titleLabel);
    lines->addWidget(subtitleLabel);
    // The text takes the spare width, which pushes controls added later to the far end of the row.
    row->addLayout(lines, 1);
    return {row, titleLabel, subtitleLabel};
}

// The page must not have a layout yet, as Qt does not replace an existing one.
void fillDockerDetailsPage(QWidget *page, QWidget *content)
{
    auto *scroll = new QuelboThemedScrollView(Qt::Vertical, content, page);
    auto *frame = new QVBoxLayout(page);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scroll);
}
