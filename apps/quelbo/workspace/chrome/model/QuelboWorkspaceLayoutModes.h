#pragma once

#include <QList>
#include <QString>

#include <optional>

// The two stacked slots of the left column.
enum class QuelboLeftSlot { top, bottom };
// How the editor area shows a file.
enum class QuelboEditorViewMode { editor, split, preview };
// What the right column shows.
enum class QuelboRightColumnSurface { assistant, services, ollama };
// How the services and Ollama surfaces arrange themselves; chosen by the
// view that places them, never stored.
enum class QuelboToolSurfaceLayout { horizontal, vertical };

namespace QuelboLeftSlots {
QString rawValue(QuelboLeftSlot slot);
std::optional<QuelboLeftSlot> fromRaw(const QString &raw);
} // namespace QuelboLeftSlots

namespace QuelboEditorViewModes {
QList<QuelboEditorViewMode> allCases();
QString rawValue(QuelboEditorViewMode mode);
std::optional<QuelboEditorViewMode> fromRaw(const QString &raw);
} // namespace QuelboEditorViewModes

namespace QuelboRightColumnSurfaces {
QList<QuelboRightColumnSurface> allCases();
QString rawValue(QuelboRightColumnSurface surface);
std::optional<QuelboRightColumnSurface> fromRaw(const QString &raw);
} // namespace QuelboRightColumnSurfaces

inline size_t qHash(QuelboLeftSlot v, size_t seed = 0) { return qHash(int(v), seed); }
inline size_t qHash(QuelboEditorViewMode v, size_t seed = 0) { return qHash(int(v), seed); }
inline size_t qHash(QuelboRightColumnSurface v, size_t seed = 0) { return qHash(int(v), seed); }
inline size_t qHash(QuelboToolSurfaceLayout v, size_t seed = 0) { return qHash(int(v), seed); }
