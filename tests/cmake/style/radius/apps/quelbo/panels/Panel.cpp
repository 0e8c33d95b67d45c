// Rounds corners with radii given as plain numbers, taken from QuelboRadius, worked out from the
// box's width, or named in a stylesheet.
constexpr qreal cornerRadius = 5;
void fillRounded(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color);
void paint(QPainter &painter, QPainterPath &path, const QRectF &box, QLabel *badge)
{
    painter.drawRoundedRect(box, 6, 6);
    path.addRoundedRect(box.left(), box.top(), box.width(), box.height(), 7.5, 7.5);
    fillRounded(painter, box, 4, colour);
    badge->setStyleSheet(QStringLiteral("QLabel { border-radius: 8px; } QFrame { border-top-left-radius: 3px; }"));
    painter.drawRoundedRect(box, QuelboRadius::card, QuelboRadius::card);
    // The box shrinks by half a pixel on each side, so the radius loses 0.5 too and the corners
    // keep their centres.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), QuelboRadius::card - 0.5, QuelboRadius::card - 0.5);
    path.addRoundedRect(box, 0.32 * box.width(), 0.32 * box.width());
    fillRounded(painter, box, QuelboRadius::control, colour);
    badge->setStyleSheet(QuelboStyle::sheet(QStringLiteral("QLabel { border-radius: radius(panel); } QFrame { border-radius: 0; }")));
}
