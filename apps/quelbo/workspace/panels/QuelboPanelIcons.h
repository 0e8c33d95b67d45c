#pragma once

#include <QIcon>
#include <QString>

class QWidget;

namespace QuelboPanelIcons {
// A symbol as a menu icon in the menu's text colour (its disabled colour when `dimmed`).
QIcon menuIcon(const QString &symbol, const QWidget *menu, bool dimmed = false);
} // namespace QuelboPanelIcons
