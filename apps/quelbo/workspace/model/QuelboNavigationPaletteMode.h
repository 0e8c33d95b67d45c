#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

// Which list the navigation palette shows.
enum class QuelboNavigationPaletteMode { file, symbol, recent };

namespace QuelboNavigationPaletteModes {
QString rawValue(QuelboNavigationPaletteMode mode);
// Exactly "file", "symbol" or "recent"; nothing for any other text.
std::optional<QuelboNavigationPaletteMode> fromRaw(const QString &raw);
} // namespace QuelboNavigationPaletteModes

inline size_t qHash(QuelboNavigationPaletteMode mode, size_t seed = 0) { return qHash(int(mode), seed); }
