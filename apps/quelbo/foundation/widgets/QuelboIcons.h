#pragma once

#include "apps/quelbo/foundation/QuelboIconName.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <optional>

// Symbol names (the names the views use, e.g. "doc.on.clipboard") and the
// shipped SVG images that draw them.
namespace QuelboIcons {
QStringList knownSymbols();
// The image's file name without ".svg", or none for an unknown symbol.
std::optional<QString> imageName(const QString &symbol);
// Absolute path of the image in the resources; empty for an unknown symbol.
QString imagePath(const QString &symbol);
// The symbol drawn in one colour on a transparent square of `pixels`; a
// heavier stroke for `semibold`. A null image when the symbol or file is missing.
QImage render(const QString &symbol, const QColor &color, int pixels, bool semibold = false);
// The same as a pixmap `points` wide on a screen of the given pixel ratio.
QPixmap pixmap(const QString &symbol, const QColor &color, int points, qreal devicePixelRatio, bool semibold = false);
} // namespace QuelboIcons
