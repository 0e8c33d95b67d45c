/*
 * Draws a compact text or symbol item and toggles a popover with its longer explanation on click.
 * `setTexts` feeds the title to the drawing and the detail to the tooltip, the accessible name and
 * the popover's label. The size hint and the painting both depend on whether a symbol was given at
 * construction.
 */
#include "QuelboStatusInfoButton.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

QuelboStatusInfoButton::QuelboStatusInfoButton(const QString &title, const QString &detail,
                                               const std::optional<QString> &systemImage, QWidget *parent)
    : QAbstractButton(parent)
    , systemImage_(systemImage)
{
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab as the chrome's buttons are; a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    // The popup flag makes this a window of its own, while the parent still deletes it with the
    // button.
    popover_ = new QWidget(this, Qt::Popup);
    auto *layout = new QVBoxLayout(popover_);
    layout->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide);
    popoverLabel_ = new QLabel(popover_);
    popoverLabel_->setWordWrap(true);
    popoverLabel_->setMaximumWidth(QuelboStyle::textWidth(popoverLabel_, 46));
    popoverLabel_->setFont(QuelboStyle::font(QuelboTextSize::body));
    layout->addWidget(popoverLabel_);
    // Has to follow the label's creation, because it writes the detail into that label.
    setTexts(title, detail);
    connect(this, &QAbstractButton::clicked, this, &QuelboStatusInfoButton::toggle);
}

void QuelboStatusInfoButton::setTexts(const QString &title, const QString &detail)
{
    // Only the title affects the item's size and drawing, so a changed detail alone asks for no
    // layout or repaint.
    if (text() != title) {
        setText(title);
        updateGeometry();
        update();
    }
    detail_ = detail;
    setToolTip(detail);
    setAccessibleName(detail);
    popoverLabel_->setText(detail);
}

bool QuelboStatusInfoButton::presented() const { return popover_->isVisible(); }

void QuelboStatusInfoButton::toggle()
{
    if (popover_->isVisible()) {
        popover_->hide();
        return;
    }
    // Sized first because the position below uses its width and height, and the text may have
    // changed since it last showed. For a 200 by 80 popover and an item whose top centre is at
    // (500, 900), the corner lands at (400, 816).
    popover_->adjustSize();
    // Above the bar, centred on the item.
    const QPoint top = mapToGlobal(QPoint(width() / 2, 0));
    popover_->move(top.x() - popover_->width() / 2, top.y() - popover_->height() - 4);
    popover_->show();
}

QSize QuelboStatusInfoButton::sizeHint() const
{
    // With a symbol the title is never drawn, so its length does not count.
    if (systemImage_)
        return {14, 16};
    // Must be the font `paintEvent` draws with, or the title could outgrow its measured width.
    const QFontMetrics metrics(QuelboStyle::font(QuelboTextSize::footnote));
    return {metrics.horizontalAdvance(text()) + 2, 16};
}

void QuelboStatusInfoButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor colour = palette().color(QPalette::WindowText);
    if (systemImage_) {
        QuelboChromePainting::drawSymbol(painter, this, rect(), *systemImage_, colour, 9);
        return;
    }
    painter.setFont(QuelboStyle::font(QuelboTextSize::footnote));
    painter.setPen(colour);
    painter.drawText(rect(), Qt::AlignCenter, text());
}
