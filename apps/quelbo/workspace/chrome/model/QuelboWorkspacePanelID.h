#pragma once

#include "apps/quelbo/workspace/chrome/model/QuelboResultsSurface.h"
#include "apps/quelbo/workspace/chrome/model/QuelboToolWindowID.h"

#include <QList>
#include <QString>

#include <optional>

// A panel of the project window: six in the left column, ten in the results
// dock. Hidden, detached and docked state belongs to panels, not surfaces.
enum class QuelboWorkspacePanelID {
    project,
    search,
    commit,
    learn,
    structure,
    bookmarks,
    execution,
    tests,
    coverage,
    profiler,
    terminal,
    problems,
    packages,
    services,
    ollama,
    gitLog,
};

namespace QuelboWorkspacePanelIDs {
QList<QuelboWorkspacePanelID> allCases();
QString rawValue(QuelboWorkspacePanelID panel);
std::optional<QuelboWorkspacePanelID> fromRaw(const QString &raw);
QString title(QuelboWorkspacePanelID panel);
QString systemImageName(QuelboWorkspacePanelID panel);
// The left-column panels' tool window; none for the dock's panels.
std::optional<QuelboToolWindowID> toolWindowID(QuelboWorkspacePanelID panel);
// The dock panels' own surface (`run` for execution); none in the left column.
std::optional<QuelboResultsSurface> resultsSurface(QuelboWorkspacePanelID panel);
bool hostsResultsSurface(QuelboWorkspacePanelID panel, QuelboResultsSurface surface);
// The left-column panel of a tool window, if it has one.
std::optional<QuelboWorkspacePanelID> fromLeftToolWindow(QuelboToolWindowID toolWindow);
// The panel that shows a surface; every surface has one.
QuelboWorkspacePanelID fromResultsSurface(QuelboResultsSurface surface);
} // namespace QuelboWorkspacePanelIDs

inline size_t qHash(QuelboWorkspacePanelID panel, size_t seed = 0) { return qHash(int(panel), seed); }
