// Gives a label and a card stylesheets whose border widths are written as pixel numbers, except
// the last, which names its width as line(hairline) and goes through QuelboStyle::sheet.
void paint(QLabel *label, QFrame *card, bool bordered)
{
    label->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: radius(small); }").arg(line));
    card->setStyleSheet(QStringLiteral("QFrame{border-top:1px solid %1;border-bottom-width:2px;}").arg(line));
    label->setStyleSheet(QStringLiteral("QLabel:focus { border: 2px dashed palette(highlight); }"));
    label->setStyleSheet(QStringLiteral("QLabel{border:%1;}").arg(bordered ? QStringLiteral("1px solid ") + line : QStringLiteral("none")));
    card->setStyleSheet(QuelboStyle::sheet(QStringLiteral("QFrame { border: line(hairline) solid %1; border-radius: radius(panel); }")));
}
