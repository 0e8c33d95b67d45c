/*
 * Checks that the editing pane and the stored editor settings stay in step in both directions, and
 * that switching the editor engine changes which sections are shown. Each test has its own
 * defaults file under the temporary home, with the settings store and the engine manager both
 * working on it. Controls are operated as a user would, then the stored JSON is read back; for the
 * other direction, a document is put in the store and the pickers are read. An engine switch ends
 * only after the event loop has run, so its test looks at the pane both during and after it.
 */
#include "apps/quelbo/workspace/viewkit/QuelboEditorEngineManager.h"
#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/preferences/QuelboEditingPaneContent.h"
#include "apps/quelbo/preferences/QuelboEditingSettingsPane.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/TempHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

namespace C = QuelboEditingPaneContent;

class EditingPaneTest : public TempHomeTest {
protected:
    // Declared first because the settings store and the engine manager below keep to this object
    // by pointer; members are destroyed in reverse order, so it also goes last.
    QuelboSettingsStore defaults{home.configHome() + "/Quelbo/defaults.json"};
    QuelboEditorSettingsStore settings{&defaults};
    QuelboWorkspaceRegistry registry;
    QuelboEditorEngineManager engines{&defaults, &registry};

    QJsonObject stored() const { return defaults.value("settings1").toObject(); }
    // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the user, so
    // it is emitted by hand. It goes out even when the row was already current. A failed ASSERT_GE
    // leaves only this helper, not the calling test.
    static void choose(QComboBox *picker, const QString &label)
    {
        const int row = picker->findText(label);
        ASSERT_GE(row, 0) << label.toStdString();
        picker->setCurrentIndex(row);
        Q_EMIT picker->activated(row);
    }
};

TEST_F(EditingPaneTest, EachControlWritesItsFieldWithOneSave)
{
    QuelboEditingSettingsPane pane(settings, engines);
    QSignalSpy saves(&settings, &QuelboEditorSettingsStore::changed);
    // The rows run in order on one pane, so each starts from what the earlier ones left: "Ace"
    // empties the path that "Vim" has just set. A null value marks the two theme rows, which share
    // one stored object and are checked after the loop.
    const struct {
        const char *what;
        std::function<void()> act;
        const char *key;
        QJsonValue value;
    } cases[] = {
        {"Vim keymap", [&] { choose(pane.keymapPicker(), "Vim"); }, "keybinding_path", "ace/keyboard/vim"},
        {"Ace keymap", [&] { choose(pane.keymapPicker(), "Ace"); }, "keybinding_path", ""},
        {"size 21", [&] { choose(pane.sizePicker(), "21"); }, "fontSize", 21},
        {"Matrix", [&] { choose(pane.darkThemePicker(), "Matrix"); }, "theme_pref", {}},
        {"Clouds (Light)", [&] { choose(pane.lightThemePicker(), "Clouds (Light)"); }, "theme_pref", {}},
        {"line numbers off", [&] { pane.lineNumbersToggle()->click(); }, "lineNumbersx", false},
        {"wrap off", [&] { pane.wrapToggle()->click(); }, "soft_wrapx", false},
        {"invisibles on", [&] { pane.invisiblesToggle()->click(); }, "showInvisibles", true},
        {"auto save off", [&] { pane.autoSaveToggle()->click(); }, "autoSave", false},
    };
    for (const auto &c : cases) {
        // Cleared for each row, so the count of 1 belongs to that control alone.
        saves.clear();
        c.act();
        EXPECT_EQ(saves.count(), 1) << c.what;
        if (!c.value.isNull()) {
            EXPECT_EQ(stored().value(c.key), c.value) << c.what;
        }
    }
    // Both choices must be there: saving the light theme may not drop the dark one. The label and
    // the path need not match, as "Matrix" is stored as "ace/theme/gob".
    const QJsonObject theme = stored().value("theme_pref").toObject();
    EXPECT_EQ(theme.value("theme_css_dark").toString(), "ace/theme/gob");
    EXPECT_EQ(theme.value("theme_css_light").toString(), "ace/theme/clouds");
    EXPECT_EQ(pane.autoSaveCaption()->text(),
              "Quelbo asks whether to save before switching away from or closing an edited file.");
}

TEST_F(EditingPaneTest, StoredValuesThePickersDoNotOfferShowNoSelection)
{
    QuelboEditorSettings document;
    document.fontSize = 16;                              // between 15 and 21
    document.fontFamily = "No Such Mono Family";
    document.themePref.themeCssLight = "ace/theme/monokai"; // a dark theme in the light picker
    document.keybindingPath = "ace/keyboard/vim";
    settings.setSettings(document);
    QuelboEditingSettingsPane pane(settings, engines);
    // -1 is how QComboBox reports that no row is selected.
    EXPECT_EQ(pane.sizePicker()->currentIndex(), -1);
    EXPECT_EQ(pane.fontPicker()->currentIndex(), -1);
    EXPECT_EQ(pane.lightThemePicker()->currentIndex(), -1);
    // The document left its dark theme at the default, which the dark picker does offer.
    EXPECT_EQ(pane.darkThemePicker()->currentText(), "Monokai");
    EXPECT_EQ(pane.keymapPicker()->currentText(), "Vim");
    EXPECT_EQ(settings.settings().fontSize, 16) << "showing a value never changes it";

    // A change made elsewhere shows at once.
    document.fontSize = 25;
    // 25 is one of the offered sizes, so the picker goes from no selection to a row without the
    // pane being built again.
    settings.setSettings(document);
    EXPECT_EQ(pane.sizePicker()->currentText(), "25");
}

TEST_F(EditingPaneTest, PickerChoicesAreTheEditorsOwn)
{
    EXPECT_EQ(C::lightThemes().size(), 15);
    EXPECT_EQ(C::darkThemes().size(), 24);
    EXPECT_EQ(C::lightThemes().first(), (C::Choice{"Chrome", "ace/theme/chrome"}));
    EXPECT_EQ(C::darkThemes().first(), (C::Choice{"Ambiance", "ace/theme/ambiance"}));
    EXPECT_EQ(C::fontSizes(), (QList<int>{9, 10, 11, 12, 13, 14, 15, 21, 25}));
    // The list depends on the fonts of the machine, so this test needs DejaVu Sans Mono to be
    // installed.
    const QStringList families = C::fontFamilies();
    ASSERT_FALSE(families.isEmpty());
    EXPECT_EQ(families.first(), "DejaVu Sans Mono") << "the default family leads when it is installed";
    for (const QString &family : families)
        EXPECT_TRUE(QFontDatabase::isFixedPitch(family)) << family.toStdString();
    EXPECT_EQ(QuelboEditorSettings{}.fontFamily, "DejaVu Sans Mono");
}

TEST_F(EditingPaneTest, EngineSwitchShowsShortcutsOnlyForTheWebEditor)
{
    // Stored before nativeFirst is built, so that this manager starts on the native engine; the
    // fixture's own manager was built earlier, without the key.
    defaults.setValue("Quelbo.EditorEngine", "native");
    QuelboEditorEngineManager nativeFirst(&defaults, &registry);
    QuelboEditorSettings document;
    document.keybindingPath = "ace/keyboard/emacs";
    settings.setSettings(document);
    QuelboEditingSettingsPane pane(settings, nativeFirst);
    pane.show();
    EXPECT_EQ(pane.shownSectionTitles(), C::sectionTitles(QuelboEditorEngine::native));
    EXPECT_FALSE(pane.shownSectionTitles().contains("Shortcuts"));
    EXPECT_EQ(pane.engineCaption()->text(), C::engineCaption(QuelboEditorEngine::native));

    choose(pane.enginePicker(), "ACE");
    EXPECT_FALSE(pane.enginePicker()->isEnabled()) << "the picker waits while windows are saved";
    EXPECT_TRUE(pane.switchingLabel()->isVisibleTo(&pane));
    // The choice is not shown as done straight away: the picker goes back to the old engine while
    // the switch runs.
    EXPECT_EQ(pane.enginePicker()->currentText(), "Native (TextKit)") << "the engine in force until the switch is done";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !nativeFirst.isSwitching(); }));
    EXPECT_EQ(defaults.string("Quelbo.EditorEngine"), "ace");
    EXPECT_TRUE(pane.enginePicker()->isEnabled());
    EXPECT_FALSE(pane.switchingLabel()->isVisibleTo(&pane));
    EXPECT_EQ(pane.shownSectionTitles(), C::sectionTitles(QuelboEditorEngine::ace));
    EXPECT_EQ(pane.keymapPicker()->currentText(), "Emacs") << "the key map stayed in the document while hidden";

    // Choosing the engine in force writes nothing.
    defaults.remove("Quelbo.EditorEngine");
    // ACE is already the current row here; choose() still emits activated(), so the pane has to
    // notice by itself that nothing changes.
    choose(pane.enginePicker(), "ACE");
    EXPECT_FALSE(nativeFirst.isSwitching());
    EXPECT_FALSE(defaults.contains("Quelbo.EditorEngine"));
}

} // namespace
