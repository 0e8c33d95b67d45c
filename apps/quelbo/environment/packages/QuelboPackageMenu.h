#pragma once

#include "QuelboPackagesSurfaceContent.h"

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <functional>

class QMenu;
class QWidget;

namespace QuelboPackageMenu {
// A menu of the given entries, with their icons in the chrome's text colour;
// every entry that acts hands itself to `trigger`.
QMenu *make(const QList<QuelboPackagesSurfaceContent::MenuItem> &items, const QuelboChromeColors &ink, QWidget *parent,
            std::function<void(const QuelboPackagesSurfaceContent::MenuItem &)> trigger);
} // namespace QuelboPackageMenu
