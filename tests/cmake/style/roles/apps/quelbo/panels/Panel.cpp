void paint(QPainter &painter, const QuelboChromeColors &ink, const QuelboChromeColors *shared, QLabel *label)
{
    painter.setPen(ink.palette.gold);
    painter.fillRect(rect, QuelboChromeColors::withOpacity(ink().palette.blue, 0.2));
    painter.setBrush(shared->palette.panel);
    painter.fillRect(rect, QuelboThemeManager::shared().palette().canvas);
    const QuelboPalette theme = QuelboThemeManager::shared().palette();
    painter.setPen(theme.blue);
    label->setColour(ink.secondaryText());
    painter.setPen(shared->hairline());
    painter.fillRect(rect, ink(). hoverFill ());
    painter.setPen(ink.primaryText()); painter.setBrush(ink.dividerLine()); label->setColour(ink.tertiaryText());
    // Asked for by role, a QColor's channel, and the old forms in a comment or a text are no refusals:
    // ink.palette.gold, ink.secondaryText()
    painter.setPen(ink.colour(QuelboColourRole::highlight));
    const int channel = ink.colour(QuelboColourRole::accent).blue();
    label->setText(QStringLiteral("palette.blue"));
}
