/*
 * Turns the left slot, editor view and right column enums into their text names and back, with one
 * small constant table per enum. The lookups themselves are done by the shared QuelboRawValueTable
 * helpers, so the functions here are thin and keep no state. The header's fourth enum,
 * QuelboToolSurfaceLayout, has no table because it is never stored.
 */
#include "QuelboWorkspaceLayoutModes.h"

#include "QuelboRawValueTable.h"

namespace {
// One table entry: an enumerator and its text. The text is decoded as Latin-1, so it must stay
// within that character set.
template <typename E>
struct Row {
    E value;
    const char *raw;
};
// The array lengths are written out by hand. A length larger than its list would leave a zeroed
// entry at the end, the first enumerator with a null text.
const std::array<Row<QuelboLeftSlot>, 2> slots{{{QuelboLeftSlot::top, "top"}, {QuelboLeftSlot::bottom, "bottom"}}};
const std::array<Row<QuelboEditorViewMode>, 3> viewModes{{{QuelboEditorViewMode::editor, "editor"},
                                                          {QuelboEditorViewMode::split, "split"},
                                                          {QuelboEditorViewMode::preview, "preview"}}};
const std::array<Row<QuelboRightColumnSurface>, 3> rightSurfaces{{{QuelboRightColumnSurface::assistant, "assistant"},
                                                                  {QuelboRightColumnSurface::services, "services"},
                                                                  {QuelboRightColumnSurface::ollama, "ollama"}}};
} // namespace

namespace QuelboLeftSlots {
QString rawValue(QuelboLeftSlot slot) { return QString::fromLatin1(QuelboRawValueTable::row(slots, slot).raw); }
std::optional<QuelboLeftSlot> fromRaw(const QString &raw) { return QuelboRawValueTable::fromRaw(slots, raw); }
} // namespace QuelboLeftSlots

namespace QuelboEditorViewModes {
QList<QuelboEditorViewMode> allCases() { return QuelboRawValueTable::allCases(viewModes); }
QString rawValue(QuelboEditorViewMode mode) { return QString::fromLatin1(QuelboRawValueTable::row(viewModes, mode).raw); }
std::optional<QuelboEditorViewMode> fromRaw(const QString &raw) { return QuelboRawValueTable::fromRaw(viewModes, raw); }
} // namespace QuelboEditorViewModes

namespace QuelboRightColumnSurfaces {
QList<QuelboRightColumnSurface> allCases() { return QuelboRawValueTable::allCases(rightSurfaces); }
QString rawValue(QuelboRightColumnSurface surface)
{
    return QString::fromLatin1(QuelboRawValueTable::row(rightSurfaces, surface).raw);
}
std::optional<QuelboRightColumnSurface> fromRaw(const QString &raw) { return QuelboRawValueTable::fromRaw(rightSurfaces, raw); }
} // namespace QuelboRightColumnSurfaces
