#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceLayoutModes.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelID.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using P = QuelboWorkspacePanelID;
using S = QuelboResultsSurface;
using T = QuelboToolWindowID;
namespace Panels = QuelboWorkspacePanelIDs;

TEST(IdentifiersTest, RawValuesRoundTripInTableOrder)
{
    QStringList panelNames;
    for (P panel : Panels::allCases())
        panelNames << Panels::rawValue(panel);
    EXPECT_EQ(panelNames, QStringList({"project", "search", "commit", "learn", "structure", "bookmarks", "execution", "tests",
                                       "coverage", "profiler", "terminal", "problems", "packages", "services", "ollama", "gitLog"}));
    EXPECT_EQ(QuelboResultsSurfaces::allCases().size(), 12);
    EXPECT_EQ(QuelboToolWindowIDs::allCases().size(), 19);
    for (P panel : Panels::allCases())
        EXPECT_EQ(Panels::fromRaw(Panels::rawValue(panel)), panel);
    for (S surface : QuelboResultsSurfaces::allCases())
        EXPECT_EQ(QuelboResultsSurfaces::fromRaw(QuelboResultsSurfaces::rawValue(surface)), surface);
    for (T tool : QuelboToolWindowIDs::allCases())
        EXPECT_EQ(QuelboToolWindowIDs::fromRaw(QuelboToolWindowIDs::rawValue(tool)), tool);
    EXPECT_EQ(QuelboEditorViewModes::fromRaw("split"), QuelboEditorViewMode::split);
    EXPECT_EQ(QuelboRightColumnSurfaces::fromRaw("ollama"), QuelboRightColumnSurface::ollama);
    EXPECT_EQ(QuelboLeftSlots::rawValue(QuelboLeftSlot::bottom), "bottom");
}

TEST(IdentifiersTest, PanelNamesAreExactAndSurfacesAreNotPanels)
{
    for (const char *raw : {"run", "debug", "console", "Project", " project", ""})
        EXPECT_FALSE(Panels::fromRaw(raw).has_value()) << raw;
    EXPECT_EQ(Panels::fromRaw("gitLog"), P::gitLog);
    EXPECT_FALSE(QuelboEditorViewModes::fromRaw("Editor").has_value());
}

TEST(IdentifiersTest, PanelsAndSurfacesMapBothWays)
{
    EXPECT_EQ(Panels::fromResultsSurface(S::debug), P::execution);
    EXPECT_EQ(Panels::fromResultsSurface(S::console), P::execution);
    EXPECT_EQ(Panels::resultsSurface(P::execution), S::run);
    EXPECT_TRUE(Panels::hostsResultsSurface(P::execution, S::console));
    EXPECT_FALSE(Panels::hostsResultsSurface(P::tests, S::run));
    for (S surface : QuelboResultsSurfaces::allCases()) {
        EXPECT_FALSE(Panels::hostsResultsSurface(P::project, surface));
        const P panel = Panels::fromResultsSurface(surface);
        EXPECT_TRUE(Panels::hostsResultsSurface(panel, surface)) << QuelboResultsSurfaces::rawValue(surface).toStdString();
        EXPECT_EQ(QuelboResultsSurfaces::isExecutionSurface(surface), panel == P::execution);
    }
    for (T tool : QuelboToolWindowIDs::allCases()) {
        const auto panel = Panels::fromLeftToolWindow(tool);
        if (panel) {
            EXPECT_EQ(Panels::toolWindowID(*panel), tool);
        }
    }
    for (T tool : {T::git, T::assistant, T::database, T::run})
        EXPECT_FALSE(Panels::fromLeftToolWindow(tool).has_value());
    EXPECT_EQ(Panels::fromLeftToolWindow(T::structure), P::structure);
    EXPECT_FALSE(Panels::toolWindowID(P::terminal).has_value());
    EXPECT_FALSE(Panels::resultsSurface(P::bookmarks).has_value());
}

TEST(IdentifiersTest, TitlesAndSymbols)
{
    struct Case {
        P panel;
        const char *title;
        const char *symbol;
    };
    const Case cases[] = {
        {P::search, "Search Workspace", "magnifyingglass"},
        {P::problems, "Diagnostics", "exclamationmark.circle"},
        {P::execution, "Execution", "play"},
        {P::structure, "Code Structure", "list.bullet.indent"},
        {P::commit, "Commit", "arrow.triangle.branch"},
        {P::gitLog, "Git Log", "arrow.triangle.branch"},
        {P::terminal, "Terminal", "apple.terminal"},
        {P::profiler, "Profiler", "gauge.with.dots.needle.67percent"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Panels::title(c.panel), c.title);
        EXPECT_EQ(Panels::systemImageName(c.panel), c.symbol);
    }
    EXPECT_EQ(QuelboToolWindowIDs::title(T::database), "Project Environment");
    EXPECT_EQ(QuelboToolWindowIDs::title(T::problems), "Diagnostics");
    EXPECT_EQ(QuelboResultsSurfaces::title(S::problems), "Diagnostics");
    EXPECT_EQ(QuelboResultsSurfaces::title(S::console), "Python Console");
    EXPECT_EQ(QuelboToolWindowIDs::systemImageName(T::git), "arrow.triangle.branch");
    EXPECT_EQ(QuelboToolWindowIDs::systemImageName(T::problems), "wave.3.right.circle");
}

TEST(IdentifiersTest, ToolWindowJson)
{
    const QJsonValue encoded = QuelboToolWindowIDs::toJson(T::versionControl);
    EXPECT_EQ(QJsonDocument(QJsonArray{encoded}).toJson(QJsonDocument::Compact), "[\"versionControl\"]");
    EXPECT_EQ(QuelboToolWindowIDs::fromJson(QJsonValue("versionControl")), T::versionControl);
    for (const QJsonValue &bad : {QJsonValue("VersionControl"), QJsonValue(3), QJsonValue(QJsonValue::Null)}) {
        const auto decoded = QuelboToolWindowIDs::fromJson(bad);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error(), QuelboToolWindowDecodeError::dataCorrupted);
    }
}
