/*
 * Paints a thin rule in a widget of fixed size and has Qt describe it to assistive technologies as
 * a separator.
 */
#include "QuelboRailDivider.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace {
// A divider is a separator to assistive technologies, which pass over it.
QAccessibleInterface *dividerAccessible(const QString &className, QObject *object)
{
    // Qt asks with the class name of each object it looks up; null lets it go on to other
    // factories and base classes.
    if (className == QLatin1String("QuelboRailDivider") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Separator);
    return nullptr;
}
} // namespace

QuelboRailDivider::QuelboRailDivider(const QuelboChromeColors &ink, QWidget *parent)
    : QWidget(parent)
    , ink_(ink)
{
    setFixedSize(QuelboControlSize::iconButton, QuelboControlSize::divider);
    setFocusPolicy(Qt::NoFocus);
    // A static initializer runs once, with the first divider, so later dividers do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(dividerAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

void QuelboRailDivider::setColors(const QuelboChromeColors &ink)
{
    ink_ = ink;
    update();
}

void QuelboRailDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, 6, 24, 1), ink_.colour(QuelboColourRole::divider));
}
