/*
 * Checks which tool windows can be hidden and that the choice is saved and shared. A table tests
 * the pure toggle function, and the fixture then puts real panes on a visibility store backed by a
 * settings file in the temporary home. Clicks on one pane must reach the store, its saved list and
 * a second pane on the same store.
 */
#include "apps/quelbo/preferences/QuelboToolWindowsSettingsPane.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelVisibilityStore.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/TempHome.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using P = QuelboWorkspacePanelID;

TEST(ToolWindowsPaneContent, ToggleTable)
{
    // "offered" is the wanted checkbox state and "next" the resulting hidden set. With tests
    // hidden, switching off ollama gives both; no value means the change is refused.
    const struct {
        QSet<P> hidden;
        P panel;
        bool offered;
        std::optional<QSet<P>> next;
    } cases[] = {
        {{}, P::tests, false, QSet<P>{P::tests}},
        {{P::tests}, P::tests, true, QSet<P>{}},
        {{P::tests}, P::ollama, false, QSet<P>{P::tests, P::ollama}},
        {{}, P::project, false, std::nullopt}, // the project panel is never hidden
        {{}, P::project, true, QSet<P>{}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboToolWindowsPaneContent::toggled(c.hidden, c.panel, c.offered), c.next);
}

class ToolWindowsPaneTest : public TempHomeTest {
protected:
    // Declared before store, which is constructed from it.
    QuelboSettingsStore defaults{home.configHome() + "/Quelbo/defaults.json"};
    QuelboWorkspacePanelVisibilityStore store{defaults};
    QJsonArray storedList() const { return defaults.value(QuelboWorkspacePanelVisibilityStore::defaultsKey()).toArray(); }
};

TEST_F(ToolWindowsPaneTest, CheckboxesHideAndOfferPanelsInEveryWindow)
{
    QuelboToolWindowsSettingsPane pane(store);
    QuelboToolWindowsSettingsPane second(store); // another open settings view follows the store
    for (P panel : QuelboToolWindowsPaneContent::leftSidebarPanels() + QuelboToolWindowsPaneContent::resultsDockPanels())
        EXPECT_TRUE(pane.checkbox(panel)->isChecked());

    pane.checkbox(P::tests)->click();
    pane.checkbox(P::gitLog)->click();
    EXPECT_EQ(store.hiddenPanels(), (QSet<P>{P::tests, P::gitLog}));
    EXPECT_EQ(storedList(), (QJsonArray{"gitLog", "tests"})) << "written sorted";
    EXPECT_FALSE(second.checkbox(P::tests)->isChecked());

    EXPECT_FALSE(pane.checkbox(P::project)->isEnabled());
    // Disabling a checkbox stops user input but not setChecked(), so the pane itself has to undo
    // this change.
    pane.checkbox(P::project)->setChecked(false); // even when forced
    EXPECT_FALSE(store.isHidden(P::project));
    EXPECT_TRUE(pane.checkbox(P::project)->isChecked());

    pane.restoreButton()->click();
    EXPECT_TRUE(store.hiddenPanels().isEmpty());
    EXPECT_EQ(storedList(), QJsonArray{});
    EXPECT_TRUE(second.checkbox(P::tests)->isChecked());
}

TEST_F(ToolWindowsPaneTest, RestoreDefaultsWithNothingHiddenStillSaves)
{
    QuelboToolWindowsSettingsPane pane(store);
    // With the key gone, a missing value would also read as an empty array, so the test checks for
    // the key as well.
    defaults.remove(QuelboWorkspacePanelVisibilityStore::defaultsKey());
    pane.restoreButton()->click();
    EXPECT_TRUE(defaults.contains(QuelboWorkspacePanelVisibilityStore::defaultsKey()));
    EXPECT_EQ(storedList(), QJsonArray{});
}

} // namespace
