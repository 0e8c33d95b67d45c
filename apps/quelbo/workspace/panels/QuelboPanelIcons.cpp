/*
 * Renders a symbol once per icon mode, in colours taken from the menu's palette.
 */
#include "QuelboPanelIcons.h"

#include "apps/quelbo/foundation/QuelboSymbols.h"

#include <QPixmap>
#include <QWidget>

namespace QuelboPanelIcons {

QIcon menuIcon(const QString &symbol, const QWidget *menu, bool dimmed)
{
    const QPalette palette = menu ? menu->palette() : QPalette();
    const qreal ratio = menu ? menu->devicePixelRatioF() : 1.0;
    // Device pixels: a ratio of 2 gives 32, and the ratio set on the image brings it back to 16
    // points.
    const int side = int(16 * ratio);
    QIcon icon;
    const auto add = [&](QPalette::ColorGroup group, QIcon::Mode mode) {
        QImage image = QuelboSymbols::render(symbol, palette.color(group, QPalette::WindowText), side);
        // A symbol that can't be rendered adds no pixmap, so the icon returned may be null.
        if (image.isNull())
            return;
        image.setDevicePixelRatio(ratio);
        icon.addPixmap(QPixmap::fromImage(image), mode);
    };
    add(dimmed ? QPalette::Disabled : QPalette::Active, QIcon::Normal);
    add(QPalette::Disabled, QIcon::Disabled);
    add(QPalette::Active, QIcon::Active);
    return icon;
}

} // namespace QuelboPanelIcons
