// Gives colours as fixed values: as channels of QColor and QRgb, as hex and rgba() text in
// stylesheets, and as Qt's global colours. None is asked for by role.
QColor failure() { return QColor(229, 115, 90); }
QColor success(bool dark) { return dark ? QColor::fromRgb(74, 222, 128) : QColor::fromRgbF(0.1, 0.6, 0.3); }
const QColor mark{0xff, 0x9f, 0x0a};
const QColor kWarning(229, 115, 90);
QRgb packed() { return qRgb(1, 2, 3); }
void paint(QLabel *label)
{
    label->setStyleSheet(QStringLiteral("color: #E5484D;"));
    label->setStyleSheet(QStringLiteral("background: rgba(128, 128, 128, 0.25);"));
    label->setPalette(QPalette(QColor(Qt::red)));
    label->setPalette(QPalette(dark ? Qt::white : Qt::darkGray));
    painter.fillRect(rect, QColor(Qt::black));
}
