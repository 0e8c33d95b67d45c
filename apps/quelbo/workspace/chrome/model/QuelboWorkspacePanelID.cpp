/*
 * Ties each panel of the project window to its stored name and to either a left-column tool window
 * or a results-dock surface, all in one constant table. Titles, icons and the lookups in both
 * directions read that table, and leave most of the wording to the tool window and surface
 * functions. Execution is the special case: it stands for several surfaces but has room for one in
 * its row, so the functions that name, draw or match panels test for it before they use a row's
 * surface.
 */
#include "QuelboWorkspacePanelID.h"

#include "QuelboRawValueTable.h"
#include "apps/quelbo/foundation/QuelboIconName.h"

namespace {
// Exactly one of toolWindow and surface is set in a row. title and systemImageName rely on this
// when they dereference the surface of a panel that has no tool window.
struct Row {
    QuelboWorkspacePanelID value;
    const char *raw;
    std::optional<QuelboToolWindowID> toolWindow;   // left column
    std::optional<QuelboResultsSurface> surface;    // results dock
};
using P = QuelboWorkspacePanelID;
using T = QuelboToolWindowID;
using S = QuelboResultsSurface;
const std::array<Row, 16> &rows()
{
    // A new panel needs a row and a larger array size. With too few rows the array fills up with
    // zeroed ones, which read as project with a null name.
    static const std::array<Row, 16> table{{
        {P::project, "project", T::project, {}},
        {P::search, "search", T::search, {}},
        {P::commit, "commit", T::commit, {}},
        {P::learn, "learn", T::learn, {}},
        {P::structure, "structure", T::structure, {}},
        {P::bookmarks, "bookmarks", T::bookmarks, {}},
        {P::execution, "execution", {}, S::run},
        {P::tests, "tests", {}, S::tests},
        {P::coverage, "coverage", {}, S::coverage},
        {P::profiler, "profiler", {}, S::profiler},
        {P::terminal, "terminal", {}, S::terminal},
        {P::problems, "problems", {}, S::problems},
        {P::packages, "packages", {}, S::packages},
        {P::services, "services", {}, S::services},
        {P::ollama, "ollama", {}, S::ollama},
        {P::gitLog, "gitLog", {}, S::gitLog},
    }};
    return table;
}
} // namespace

namespace QuelboWorkspacePanelIDs {

QList<QuelboWorkspacePanelID> allCases() { return QuelboRawValueTable::allCases(rows()); }
QString rawValue(QuelboWorkspacePanelID panel) { return QString::fromLatin1(QuelboRawValueTable::row(rows(), panel).raw); }
std::optional<QuelboWorkspacePanelID> fromRaw(const QString &raw) { return QuelboRawValueTable::fromRaw(rows(), raw); }

std::optional<QuelboToolWindowID> toolWindowID(QuelboWorkspacePanelID panel)
{
    return QuelboRawValueTable::row(rows(), panel).toolWindow;
}

std::optional<QuelboResultsSurface> resultsSurface(QuelboWorkspacePanelID panel)
{
    return QuelboRawValueTable::row(rows(), panel).surface;
}

// A left-column panel is named and drawn as its tool window; a dock panel as
// its surface, except that execution stands for three surfaces.
QString title(QuelboWorkspacePanelID panel)
{
    if (const auto tool = toolWindowID(panel))
        return QuelboToolWindowIDs::title(*tool);
    if (panel == P::execution)
        return QStringLiteral("Execution");
    return QuelboResultsSurfaces::title(*resultsSurface(panel));
}

QString systemImageName(QuelboWorkspacePanelID panel)
{
    if (const auto tool = toolWindowID(panel))
        return QuelboToolWindowIDs::systemImageName(*tool);
    if (panel == P::execution)
        return QuelboIcon("play");
    return QuelboResultsSurfaces::systemImageName(*resultsSurface(panel));
}

bool hostsResultsSurface(QuelboWorkspacePanelID panel, QuelboResultsSurface surface)
{
    // Execution's row names run alone, so the wider test has to come first. For a left-column
    // panel the comparison below meets an empty optional and gives false.
    if (panel == P::execution)
        return QuelboResultsSurfaces::isExecutionSurface(surface);
    return resultsSurface(panel) == surface;
}

std::optional<QuelboWorkspacePanelID> fromLeftToolWindow(QuelboToolWindowID toolWindow)
{
    for (const Row &r : rows()) {
        // An empty optional equals no value, so dock rows are passed over: the terminal tool
        // window gives nothing although a terminal panel exists, because that row holds a surface.
        if (r.toolWindow == toolWindow)
            return r.value;
    }
    return std::nullopt;
}

QuelboWorkspacePanelID fromResultsSurface(QuelboResultsSurface surface)
{
    // Has to precede the loop: of the execution surfaces only run is in the table, and the others
    // would match no row.
    if (QuelboResultsSurfaces::isExecutionSurface(surface))
        return P::execution;
    for (const Row &r : rows()) {
        if (r.surface == surface)
            return r.value;
    }
    return P::execution; // unreachable: every other surface has its panel
}

} // namespace QuelboWorkspacePanelIDs
