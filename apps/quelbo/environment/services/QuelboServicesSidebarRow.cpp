/*
 * A widget that paints one row from a fixed Look and turns mouse input into the callbacks it was
 * given. The Look is copied at construction and has no setter, so a row that should look different
 * has to be made anew. click() and paintEvent() share contentStart(), which keeps the chevron's
 * hit area in step with where the content is drawn. A trailing control is a real child widget,
 * placed in resizeEvent() and left room for in paintEvent().
 */
#include "QuelboServicesSidebarRow.h"

#include "apps/quelbo/foundation/QuelboIcons.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kChevronWidth = 12;
constexpr qreal kCornerRadius = 5;
constexpr qreal kDot = 6;
constexpr qreal kMinimumGap = 5;
} // namespace

// An empty `activate` is allowed: click() then does nothing outside the chevron. The height is
// fixed by the look, while the width follows the layout.
QuelboServicesSidebarRow::QuelboServicesSidebarRow(const Look &look, std::function<void()> activate, QWidget *parent)
    : QWidget(parent)
    , look_(look)
    , activate_(std::move(activate))
{
    setFixedHeight(look.height);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(look.title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The widget must not be null. It becomes a child of the row and is destroyed with it.
void QuelboServicesSidebarRow::setTrailingWidget(QWidget *widget)
{
    trailing_ = widget;
    trailing_->setParent(this);
    // setParent() hides a widget, so it has to be shown again.
    trailing_->show();
    // Places the control at once, since no real resize need follow. Null is fine because the
    // handler never reads its argument.
    resizeEvent(nullptr);
}

QSize QuelboServicesSidebarRow::sizeHint() const { return {200, look_.height}; }
QSize QuelboServicesSidebarRow::minimumSizeHint() const { return {60, look_.height}; }

QRectF QuelboServicesSidebarRow::chevronFrame() const
{
    return {look_.leadingPadding, 0, kChevronWidth, qreal(height())};
}

qreal QuelboServicesSidebarRow::contentStart() const
{
    return look_.leadingPadding + (look_.disclosure ? kChevronWidth + 2 : 0);
}

void QuelboServicesSidebarRow::click(const QPointF &point)
{
    // The hit area is everything left of the content, including the padding before the chevron:
    // with padding 7, x 20 toggles and x 21 activates. A row with a chevron but no toggle action
    // falls through to activate.
    if (look_.disclosure && toggle_ && point.x() < contentStart()) {
        toggle_();
        return;
    }
    if (activate_)
        activate_();
}

void QuelboServicesSidebarRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Acts on release and only inside the row, so a press can be called off by dragging away
    // before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click(event->position());
}

void QuelboServicesSidebarRow::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu belongs to the window, not to this row: the list may be
    // rebuilt while it is open.
    QMenu *menu = makeMenu(window());
    // Null comes from a row without a builder or from a builder that returns none.
    if (!menu)
        return;
    // popup() returns at once and the window owns the menu, so without this each right click would
    // leave another menu behind until the window goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void QuelboServicesSidebarRow::enterEvent(QEnterEvent *event)
{
    // Read by paintEvent(); update() is what brings the change to the screen.
    hovering_ = true;
    update();
    QWidget::enterEvent(event);
}

void QuelboServicesSidebarRow::leaveEvent(QEvent *event)
{
    hovering_ = false;
    update();
    QWidget::leaveEvent(event);
}

// Gives the control its size hint, against the trailing padding and centred in height. In a row
// 240 by 40 with padding 4, a 20 by 24 control lands at x 216, y 8.
void QuelboServicesSidebarRow::resizeEvent(QResizeEvent *)
{
    if (!trailing_)
        return;
    const QSize size = trailing_->sizeHint();
    trailing_->setGeometry(int(width() - look_.trailingPadding - size.width()), (height() - size.height()) / 2, size.width(),
                           size.height());
}

void QuelboServicesSidebarRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QColor fill = look_.background;
    // The hover colour stands in only for a fully transparent background, so a selected row does
    // not change under the pointer.
    if (fill.alpha() == 0 && hovering_)
        fill = look_.hover;
    if (fill.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
        painter.fillPath(path, fill);
    }
    const qreal ratio = devicePixelRatioF();
    if (look_.disclosure) {
        const QRectF frame = chevronFrame();
        const int points = 9;
        const QPixmap chevron = QuelboIcons::pixmap(*look_.disclosure ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                                    look_.titleColour, points, ratio, true);
        painter.drawPixmap(QRectF(frame.center().x() - points / 2.0, frame.center().y() - points / 2.0, points, points), chevron,
                           QRectF(chevron.rect()));
    }
    qreal x = contentStart();
    if (!look_.symbol.isEmpty()) {
        const QRectF frame(x, 0, look_.symbolWidth, bounds.height());
        const QPixmap icon = QuelboIcons::pixmap(look_.symbol, look_.symbolColour, look_.symbolPoints, ratio);
        painter.drawPixmap(QRectF(frame.center().x() - look_.symbolPoints / 2.0, frame.center().y() - look_.symbolPoints / 2.0,
                                  look_.symbolPoints, look_.symbolPoints),
                           icon, QRectF(icon.rect()));
        x += look_.symbolWidth + look_.spacing;
    }

    qreal right = bounds.width() - look_.trailingPadding;
    // Uses the same size hint as resizeEvent(), so the painted parts stop short of the control:
    // 240 - 4 - 20 - 8 = 208 with spacing 8.
    if (trailing_)
        right -= trailing_->sizeHint().width() + look_.spacing;
    if (look_.dot) {
        const QRectF dot(right - kDot, bounds.center().y() - kDot / 2, kDot, kDot);
        painter.setPen(Qt::NoPen);
        painter.setBrush(*look_.dot);
        painter.drawEllipse(dot);
        right -= kDot + kMinimumGap;
    }
    // From here leftwards the order is control, dot, count; each moves `right`, so swapping the
    // blocks swaps their places.
    if (!look_.trailingText.isEmpty()) {
        painter.setFont(look_.trailingFont);
        painter.setPen(look_.trailingColour);
        const qreal width = QFontMetricsF(look_.trailingFont).horizontalAdvance(look_.trailingText);
        painter.drawText(QRectF(right - width, 0, width, bounds.height()), Qt::AlignVCenter | Qt::AlignRight, look_.trailingText);
        right -= width + kMinimumGap;
    }

    // The title and subtitle get what is left, never less than zero, and are shortened to fit.
    const qreal textWidth = std::max<qreal>(0, right - x);
    const QFontMetricsF titleMetrics(look_.titleFont);
    const bool twoLines = !look_.subtitle.isEmpty();
    const QFontMetricsF subtitleMetrics(look_.subtitleFont);
    // With a title 16 high and a subtitle 13 high the block is 30, so in a row of 40 it starts at
    // y 5.
    const qreal blockHeight = titleMetrics.height() + (twoLines ? 1 + subtitleMetrics.height() : 0);
    qreal y = (bounds.height() - blockHeight) / 2;
    painter.setFont(look_.titleFont);
    painter.setPen(look_.titleColour);
    painter.drawText(QRectF(x, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(look_.title, Qt::ElideRight, textWidth));
    if (twoLines) {
        y += titleMetrics.height() + 1;
        painter.setFont(look_.subtitleFont);
        painter.setPen(look_.subtitleColour);
        painter.drawText(QRectF(x, y, textWidth, subtitleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         subtitleMetrics.elidedText(look_.subtitle, look_.subtitleElide, textWidth));
    }
}
