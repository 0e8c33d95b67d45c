#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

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
    setStyleSheet(QuelboStyle::sheet(QStringLiteral("#panelCard { padding: space(regular) 0; border: line(hairline) solid %1; border-radius: radius(row); }"))
                      .arg(QuelboStyle::sheetColour(QuelboStyle::colour(QuelboColourRole::divider, this))));
    icon_->setPixmap(QuelboIcons::pixmap(QStringLiteral("play"), QuelboStyle::colour(QuelboColourRole::onAccent), 14, 2.0));
    // A width handed in, a spacer of tokens or none, and a pixel size worked out from points.
    setStyleSheet(QStringLiteral("QFrame { border: %2px solid %1; } QLabel { border: none; }").arg(line).arg(QuelboLine::hairline));
    layout->addItem(new QSpacerItem(QuelboSpacing::wide, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding));
    bigger.setPixelSize(qRound(QuelboTextSize::body * 1.2));
    // A see-through fill is no colour of the theme.
    mask.fill(Qt::transparent);
}
