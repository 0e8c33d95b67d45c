#pragma once
// The token files hold the scales themselves.
namespace QuelboTextSize { inline constexpr double body = 11; }
namespace QuelboSpacing { inline constexpr int regular = 8; }
inline const QColor kNotChecked = QColor(1, 2, 3);
