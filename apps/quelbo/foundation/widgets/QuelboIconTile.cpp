/*
 * Paints a rounded square with a symbol whose colours and scale follow the active and hovered
 * flags. The setters change the flags and ask for a repaint, and painting derives the colours
 * afresh from the current theme each time. Only the scale is kept between paints: a hover change
 * animates it, while a change of the active flag sets it at once. A theme change just triggers
 * another repaint.
 */
#include "QuelboIconTile.h"

#include "QuelboIcons.h"
#include "QuelboTheme.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace {
// The dot sits 1 point past the square's corner, so the widget leaves room for it.
constexpr qreal kDotOverhang = 2.0;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}
} // namespace

QuelboIconTile::QuelboIconTile(QuelboThemeManager *themeManager, const QString &symbol, bool isActive, bool isHovered, qreal size,
                         QWidget *parent)
    : QWidget(parent)
    , theme_(themeManager)
    , symbol_(symbol)
    , isActive_(isActive)
    , isHovered_(isHovered)
    , size_(size)
{
    // Takes the scale of the initial flags directly, so a tile created hovered does not animate
    // in.
    scale_ = targetScale();
    hoverAnimation_ = new QVariantAnimation(this);
    hoverAnimation_->setDuration(120);
    hoverAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        scale_ = value.toReal();
        update();
    });
    if (theme_)
        connect(theme_, &QuelboThemeManager::changed, this, qOverload<>(&QWidget::update));
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

qreal QuelboIconTile::targetScale() const { return isHovered_ && !isActive_ ? 1.04 : 1.0; }

QSize QuelboIconTile::sizeHint() const
{
    // Rounded up so that a fractional size still fits: 28 gives 30, and 28.5 gives 31.
    const int side = int(std::ceil(size_ + kDotOverhang));
    return {side, side};
}

void QuelboIconTile::setSymbol(const QString &symbol)
{
    symbol_ = symbol;
    update();
}

void QuelboIconTile::setActive(bool active)
{
    if (active == isActive_)
        return;
    isActive_ = active;
    // A running hover animation would otherwise keep writing its own values over the scale set
    // here.
    hoverAnimation_->stop();
    scale_ = targetScale();
    update();
}

void QuelboIconTile::setHovered(bool hovered)
{
    if (hovered == isHovered_)
        return;
    isHovered_ = hovered;
    hoverAnimation_->stop();
    // Starts from the scale now on screen, so leaving halfway through the growth shrinks from
    // there without a jump.
    hoverAnimation_->setStartValue(scale_);
    hoverAnimation_->setEndValue(targetScale());
    hoverAnimation_->start();
    update();
}

void QuelboIconTile::paintEvent(QPaintEvent *)
{
    // The theme pointer becomes null if the manager is destroyed, and the tile then falls back to
    // the midnight palette.
    const QuelboPalette palette = theme_ ? theme_->palette() : QuelboAppThemes::palette(QuelboAppTheme::midnight);
    const auto themed = [&palette](QuelboColourRole role) { return QuelboStyle::colour(role, palette, true); };
    const QColor label = QWidget::palette().color(QPalette::WindowText);
    const qreal s = size_;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    // Moves the origin to the square's centre, so scaling grows the face evenly around it. The
    // centre is the square's, not the widget's, which is larger by the dot's room.
    painter.translate(s / 2, s / 2);
    painter.scale(scale_, scale_);
    painter.translate(-s / 2, -s / 2);

    const QRectF square(0, 0, s, s);
    QPainterPath rounded;
    rounded.addRoundedRect(square, 0.32 * s, 0.32 * s);
    if (isActive_) {
        QLinearGradient gradient(square.topLeft(), square.bottomRight());
        gradient.setColorAt(0.0, themed(QuelboColourRole::accent));
        gradient.setColorAt(0.5, withAlpha(themed(QuelboColourRole::accent), 0.82));
        gradient.setColorAt(1.0, withAlpha(themed(QuelboColourRole::highlight), 0.92));
        painter.fillPath(rounded, gradient);
    } else if (isHovered_) {
        painter.fillPath(rounded, withAlpha(themed(QuelboColourRole::accent), 0.16));
    } else {
        painter.fillPath(rounded, withAlpha(label, 0.055));
    }

    const QColor symbolColor = isActive_ ? QuelboStyle::colour(QuelboColourRole::onAccent) : isHovered_ ? themed(QuelboColourRole::accent) : withAlpha(label, 0.55);
    // A symbol set in a 0.43 × S font is about half the square tall.
    const qreal imageSide = 0.5 * s;
    // Rendered in device pixels: a 28-point tile has a 14-point symbol, which is 28 pixels at
    // ratio 2. Setting the ratio on the image brings it back to 14 points, placed at (7, 7).
    const qreal ratio = devicePixelRatioF();
    QImage image = QuelboIcons::render(symbol_, symbolColor, int(std::round(imageSide * ratio)), isActive_);
    if (!image.isNull()) {
        image.setDevicePixelRatio(ratio);
        painter.drawImage(QPointF((s - imageSide) / 2, (s - imageSide) / 2), image);
    }
    painter.restore();

    if (isActive_) {
        // For size 28 the dot spans 23 to 29, and half of its 1-point outline reaches 29.5, inside
        // the 30-point widget.
        const QRectF dot(s - 6 + 1, s - 6 + 1, 6, 6);
        painter.setBrush(themed(QuelboColourRole::highlight));
        painter.setPen(QPen(QuelboStyle::colour(QuelboColourRole::shadow, palette, true), 1));
        painter.drawEllipse(dot);
    }
}
