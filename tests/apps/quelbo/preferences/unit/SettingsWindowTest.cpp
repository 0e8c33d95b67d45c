#include "apps/quelbo/preferences/QuelboSettingsPanes.h"
#include "apps/quelbo/preferences/QuelboSettingsSection.h"
#include "apps/quelbo/preferences/QuelboSettingsWindow.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/TempHome.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using S = QuelboSettingsSection;

TEST(SettingsSections, RawValuesTitlesAndRouting)
{
    const struct {
        const char *raw;
        std::optional<S> section;
        const char *title;
        S shown;
    } cases[] = {
        {"general", S::general, "General", S::general},
        {"appearance", S::appearance, "Appearance", S::appearance},
        {"editor", S::editor, "Editing", S::editor},
        {"shortcuts", S::shortcuts, "Shortcuts", S::editor},
        {"files", S::files, "Files & Saving", S::editor},
        {"workspace", S::workspace, "Tool Windows", S::workspace},
        {"aiProviders", S::aiProviders, "AI Providers", S::aiProviders},
        {"helper", S::helper, "Helper", S::helper},
        {"mcp", S::mcp, "MCP & Coding Agents", S::mcp},
        {"versionControl", S::versionControl, "Source Accounts", S::versionControl},
        {"support", S::support, "Feedback & Support", S::support},
        {"feedback", std::nullopt, "", S::general},
        {"General", std::nullopt, "", S::general},
        {"", std::nullopt, "", S::general},
    };
    for (const auto &c : cases) {
        const auto section = QuelboSettingsSections::fromRawValue(QString::fromLatin1(c.raw));
        EXPECT_EQ(section, c.section) << c.raw;
        if (!section)
            continue;
        EXPECT_EQ(QuelboSettingsSections::rawValue(*section), QString::fromLatin1(c.raw));
        EXPECT_EQ(QuelboSettingsSections::title(*section), QString::fromUtf8(c.title));
        EXPECT_EQ(QuelboSettingsSections::shownFor(*section), c.shown) << c.raw;
    }
    EXPECT_EQ(QuelboSettingsSections::sidebar(),
              (QList<S>{S::general, S::appearance, S::editor, S::workspace, S::aiProviders, S::helper, S::mcp,
                        S::versionControl, S::support}));
}

// Each pane is a label naming its section and counts how often it was built.
class SettingsWindowTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        QuelboSettingsStore::standard().reload();
        for (S section : QuelboSettingsSections::sidebar())
            panes.registerPane(section, [this, section](QWidget *parent) {
                ++built[section];
                return new QLabel(QuelboSettingsSections::rawValue(section), parent);
            });
    }
    static QString shownText(const QuelboSettingsWindow &window)
    {
        auto *label = qobject_cast<QLabel *>(window.currentPane());
        return label ? label->text() : QString();
    }
    QuelboSettingsPanes panes;
    QHash<S, int> built;
};

TEST_F(SettingsWindowTest, RequestsRouteEveryOpenWindowAndIgnoreUnknownSections)
{
    QuelboSettingsWindow window(&QuelboSettingsStore::standard(), &panes);
    QuelboSettingsWindow second(&QuelboSettingsStore::standard(), &panes);
    EXPECT_EQ(window.selectedSection(), S::general);
    EXPECT_EQ(shownText(window), "general");
    EXPECT_EQ(window.windowTitle(), "Settings");
    EXPECT_EQ(window.size(), QSize(700, 600));
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "the window cannot be resized";

    const struct {
        const char *request;
        const char *shown;
        int sidebarRow;
    } cases[] = {
        {"files", "editor", 2},   {"support", "support", 8}, {"feedback", "support", 8},
        {"General", "support", 8}, {"shortcuts", "editor", 2}, {"workspace", "workspace", 3},
    };
    for (const auto &c : cases) {
        QuelboSettingsWindow::requestSection(QString::fromLatin1(c.request));
        for (const QuelboSettingsWindow *w : {&window, &second}) {
            EXPECT_EQ(shownText(*w), QString::fromLatin1(c.shown)) << c.request;
            EXPECT_EQ(w->sidebar()->currentRow(), c.sidebarRow) << c.request;
        }
    }
}

TEST_F(SettingsWindowTest, PanesAreBuiltAnewOnlyWhenTheirSectionIsSelectedAgain)
{
    QuelboSettingsWindow window(&QuelboSettingsStore::standard(), &panes);
    window.selectSection(S::helper);
    const QPointer<QWidget> firstHelperPane = window.currentPane();
    window.selectSection(S::helper);
    EXPECT_EQ(window.currentPane(), firstHelperPane.data()) << "selecting the shown section keeps its pane";
    EXPECT_EQ(built[S::helper], 1);

    window.sidebar()->setCurrentRow(0); // a click on "General"
    EXPECT_EQ(window.selectedSection(), S::general);
    window.selectSection(S::helper);
    EXPECT_EQ(built[S::helper], 2) << "coming back starts the pane (and its model) afresh";
}

TEST_F(SettingsWindowTest, SectionWithoutPaneShowsAnEmptyPage)
{
    QuelboSettingsPanes none;
    QuelboSettingsWindow window(&QuelboSettingsStore::standard(), &none);
    window.selectSection(S::mcp);
    EXPECT_EQ(window.selectedSection(), S::mcp);
    EXPECT_EQ(window.currentPane(), nullptr);
    EXPECT_EQ(window.sidebar()->currentRow(), 6);
}

TEST_F(SettingsWindowTest, LeavingASectionWithoutPaneBuildsTheNextPaneOnce)
{
    QuelboSettingsPanes some;
    int helperBuilt = 0;
    some.registerPane(S::helper, [&](QWidget *parent) {
        ++helperBuilt;
        return new QLabel(QStringLiteral("helper"), parent);
    });
    QuelboSettingsWindow window(&QuelboSettingsStore::standard(), &some);
    window.selectSection(S::mcp);
    EXPECT_EQ(window.currentPane(), nullptr);
    QuelboSettingsWindow::requestSection(QStringLiteral("helper"));
    EXPECT_EQ(helperBuilt, 1) << "its model is made once, not once for the request and again for the row";
    EXPECT_EQ(shownText(window), "helper");
    EXPECT_EQ(window.sidebar()->currentRow(), 5);
}

} // namespace
