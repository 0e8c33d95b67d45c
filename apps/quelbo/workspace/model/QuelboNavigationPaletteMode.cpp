/*
 * Turns palette modes into fixed texts and back. fromRaw() compares with what rawValue() gives, so
 * each text is spelled in one place.
 */
#include "QuelboNavigationPaletteMode.h"

namespace QuelboNavigationPaletteModes {

QString rawValue(QuelboNavigationPaletteMode mode)
{
    switch (mode) {
    case QuelboNavigationPaletteMode::file:
        return QStringLiteral("file");
    case QuelboNavigationPaletteMode::symbol:
        return QStringLiteral("symbol");
    case QuelboNavigationPaletteMode::recent:
        return QStringLiteral("recent");
    }
    return {};
}

std::optional<QuelboNavigationPaletteMode> fromRaw(const QString &raw)
{
    // A new mode must join this list as well as the switch, or its text will not be read back.
    for (auto mode : {QuelboNavigationPaletteMode::file, QuelboNavigationPaletteMode::symbol,
                      QuelboNavigationPaletteMode::recent}) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

} // namespace QuelboNavigationPaletteModes
