// Fills two box layouts with literal margins, spacings and spacer items, and gives the parent a
// sheet with literal padding.
void build(QWidget *parent)
{
    auto *layout = new QVBoxLayout(parent);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(7);
    auto *row = new QHBoxLayout;
    row->addSpacing(3);
    parent->setStyleSheet(QStringLiteral("QPushButton { border: line(hairline) solid %1; padding: 2px 9px; }").arg(line));
    row->addItem(new QSpacerItem(12, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QSpacerItem gap{0, 20};
}
