#include "apps/quelbo/foundation/QuelboStyle.h"

namespace {
QLabel *label(const QString &text, qreal points, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(QuelboStyle::font(points));
    return label;
}
} // namespace

Panel::Panel(QWidget *parent) : QWidget(parent)
{
    // A comment may say setSpacing(8) or QColor(255, 0, 0) or "#ff0000".
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setContentsMargins(QuelboSpacing::regular, 0, QuelboSpacing::regular, 0);
    layout->setSpacing(QuelboSpacing::regular);
    layout->setSpacing(-1);
    layout->addWidget(label(QStringLiteral("Run #12 finished"), QuelboTextSize::body, this));
    QFont bigger = font();
    bigger.setPointSizeF(bigger.pointSizeF() + 1);
    setStyleSheet(QuelboStyle::sheet(QStringLiteral("#panelCard { padding: space(regular) 0; border: 1px solid %1; }"))
                      .arg(QuelboStyle::sheetColour(QuelboStyle::colour(QuelboColourRole::divider, this))));
    icon_->setPixmap(QuelboIcons::pixmap(QStringLiteral("play"), Qt::white, 14, 2.0));
}
