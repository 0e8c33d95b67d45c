// A declared palette: the colours are the data.
const QColor keyword = QColor(0xcc, 0x78, 0x32);
const QString comment = QStringLiteral("#808080");
const QColor number = palette.gold;
