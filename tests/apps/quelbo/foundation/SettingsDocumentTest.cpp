/*
 * Checks how the editor settings are stored under the settings1 key and read back: a full round
 * trip, an older document filled up with defaults, a refused document and no document at all. The
 * fixture's tests put a value into a QuelboSettingsStore in a temporary home, build a
 * QuelboEditorSettingsStore on top of it and call load(), which decides what becomes of the value.
 * A refused value is copied to a file beside defaults.json while the defaults stay in effect.
 */
#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Gives an empty object for anything but a JSON object, so the array case further down has to
// build its value from the document itself.
QJsonObject parse(const char *json) { return QJsonDocument::fromJson(json).object(); }

class SettingsDocumentTest : public TempHomeTest {
protected:
    QString defaultsPath() const { return home.configHome() + "/Quelbo/defaults.json"; }
    // The trailing * also finds numbered copies such as settings1.rejected.json.2, and sorting by
    // name gives the lists a fixed order to compare.
    QStringList rejectedCopies() const
    {
        return QDir(home.configHome() + "/Quelbo").entryList({"settings1.rejected*"}, QDir::Files, QDir::Name);
    }
    // Initialised after the base class, whose home directory defaultsPath() needs.
    QuelboSettingsStore defaults{defaultsPath()};
};

TEST_F(SettingsDocumentTest, EveryChoiceSurvivesARestart)
{
    QuelboEditorSettings chosen;
    chosen.fontSize = 21;
    chosen.fontFamily = "Liberation Mono";
    chosen.lineNumbers = false;
    chosen.autoSave = false;
    chosen.showInvisibles = true;
    chosen.keybindingPath = "ace/keyboard/vim";
    chosen.themePref.themeCssLight = "ace/theme/github";
    chosen.themePref.themeCssDark = "ace/theme/gob";
    chosen.themePref.themeCssCurrent = "ace/theme/xcode";
    chosen.softWrap = false;
    chosen.softWrapCustomValue = 100;
    chosen.appearance.value = QuelboEditorPageEnums::AppAppearance::LightMode;
    {
        QuelboEditorSettingsStore store(&defaults);
        QSignalSpy announced(&store, &QuelboEditorSettingsStore::changed);
        store.setSettings(chosen);
        EXPECT_EQ(announced.count(), 1);
        // Must reach the disk before the block ends, because a second store that reads the same
        // file plays the restart.
        ASSERT_TRUE(defaults.flush());
    }
    const QJsonObject stored = defaults.value("settings1").toObject();
    EXPECT_EQ(stored.size(), 15) << "every key is written";
    // LightMode is stored as the number 2.
    EXPECT_EQ(stored.value("appearancex").toInt(), 2);
    EXPECT_EQ(stored.value("theme_pref").toObject().value("theme_css_current").toString(), "ace/theme/xcode");

    QuelboSettingsStore reopened(defaultsPath());
    QuelboEditorSettingsStore store(&reopened);
    store.load();
    EXPECT_EQ(store.settings(), chosen);
    // Checked by itself because theme choices are equal by their light and dark paths, so the
    // comparison above would not notice a lost current path.
    EXPECT_EQ(store.settings().themePref.themeCssCurrent, "ace/theme/xcode");
    EXPECT_EQ(store.settings().softWrapCustomValue, 100);
}

TEST_F(SettingsDocumentTest, OlderDocumentTakesDefaultsForMissingKeysAndIsRewrittenWhole)
{
    // A null counts as a missing key: the document still loads, takes the defaults for theme_pref
    // and appearancex, and keeps its own 9 and false.
    defaults.setValue("settings1", parse(R"({"fontSize": 9, "autoSave": false, "theme_pref": null,
                                             "appearancex": null, "retiredKey": 1})"));
    QuelboEditorSettingsStore store(&defaults);
    QSignalSpy announced(&store, &QuelboEditorSettingsStore::changed);
    store.load();
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(store.settings().fontSize, 9);
    EXPECT_FALSE(store.settings().autoSave);
    EXPECT_EQ(store.settings().themePref.themeCssDark, "ace/theme/monokai");
    EXPECT_EQ(store.settings().fontFamily, "DejaVu Sans Mono");
    EXPECT_TRUE(store.settings().lineNumbers);
    // load() has written the completed document back without any call to save(), and the unknown
    // key is gone from it.
    const QJsonObject rewritten = defaults.value("settings1").toObject();
    EXPECT_EQ(rewritten.size(), 15);
    EXPECT_FALSE(rewritten.contains("retiredKey"));
    EXPECT_TRUE(rejectedCopies().isEmpty());
}

TEST_F(SettingsDocumentTest, RejectedDocumentIsCopiedAsideAndNoFieldOfItIsTaken)
{
    // The objects pair one bad value with autoSave false. The default is true, so a false after
    // load() would show that a field was taken from a refused document.
    const char *rejected[] = {
        R"({"fontSize": "14", "autoSave": false})",
        R"({"fontSize": 14.5, "autoSave": false})",
        R"({"theme_pref": {}, "autoSave": false})",
        R"({"theme_pref": {"theme_css_light": "a", "theme_css_dark": "b"}, "autoSave": false})",
        R"({"appearancex": 3, "autoSave": false})",
        R"({"lineNumbersx": 1, "autoSave": false})",
        R"([1, 2])",
    };
    for (const char *json : rejected) {
        const QJsonDocument document = QJsonDocument::fromJson(json);
        const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        defaults.setValue("settings1", value);
        // Copies from the previous round are removed, so that the single file expected below
        // belongs to this document.
        for (const QString &copy : rejectedCopies())
            QFile::remove(home.configHome() + "/Quelbo/" + copy);

        LogCapture log;
        QuelboEditorSettingsStore store(&defaults);
        QSignalSpy announced(&store, &QuelboEditorSettingsStore::changed);
        store.load();
        EXPECT_TRUE(store.settings().autoSave) << json;
        EXPECT_EQ(store.settings(), QuelboEditorSettings{}) << json;
        EXPECT_EQ(announced.count(), 0) << json;
        EXPECT_EQ(log.count("load_pref "), 1) << json;
        EXPECT_EQ(defaults.value("settings1"), value) << "the stored value stays until the next save: " << json;

        ASSERT_EQ(rejectedCopies().size(), 1) << json;
        QFile copy(store.lastRejectedCopy());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << json;
        const QJsonDocument kept = QJsonDocument::fromJson(copy.readAll());
        EXPECT_EQ(kept.isArray() ? QJsonValue(kept.array()) : QJsonValue(kept.object()), value) << json;

        // The next save replaces the stored value; the copy stays.
        store.save();
        // The store still holds the defaults, so saving puts a complete document of 15 keys in
        // place of the refused value.
        EXPECT_EQ(defaults.value("settings1").toObject().size(), 15);
        EXPECT_TRUE(QFile::exists(store.lastRejectedCopy()));
    }
}

TEST_F(SettingsDocumentTest, SameRejectedDocumentIsKeptOnceAndAnotherOneBesideIt)
{
    defaults.setValue("settings1", parse(R"({"fontSize": "big"})"));
    QuelboEditorSettingsStore(&defaults).load();
    QuelboEditorSettingsStore(&defaults).load(); // the next launch, nothing saved in between
    EXPECT_EQ(rejectedCopies(), QStringList{"settings1.rejected.json"});

    defaults.setValue("settings1", parse(R"({"fontSize": "huge"})"));
    QuelboEditorSettingsStore(&defaults).load();
    // Different content must not overwrite the first copy, so it gets a file of its own with the
    // suffix .2.
    EXPECT_EQ(rejectedCopies(), (QStringList{"settings1.rejected.json", "settings1.rejected.json.2"}));
}

TEST_F(SettingsDocumentTest, NoStoredDocumentLeavesDefaultsAndWritesNothing)
{
    // A string that happens to contain JSON is not parsed. Like the number and the absent key it
    // counts as no document, unlike the array above, which is refused, logged and copied.
    for (const QJsonValue &stored : {QJsonValue(QJsonValue::Undefined), QJsonValue("{\"fontSize\": 9}"), QJsonValue(12)}) {
        if (stored.isUndefined())
            defaults.remove("settings1");
        else
            defaults.setValue("settings1", stored);
        LogCapture log;
        QuelboEditorSettingsStore store(&defaults);
        QSignalSpy announced(&store, &QuelboEditorSettingsStore::changed);
        store.load();
        EXPECT_EQ(store.settings(), QuelboEditorSettings{});
        EXPECT_EQ(announced.count(), 0);
        EXPECT_EQ(log.count("load_pref"), 0);
        EXPECT_EQ(defaults.value("settings1"), stored);
        EXPECT_TRUE(rejectedCopies().isEmpty());
    }
}

TEST(SettingsDocument, ThemeChoicesAreTheSameByTheirLightAndDarkPaths)
{
    // Both start with the default paths. A different current path leaves them equal; a different
    // dark path does not.
    QuelboEditorThemeChoice a, b;
    b.themeCssCurrent = "ace/theme/xcode";
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.identity(), "ace/theme/chrome - ace/theme/monokai");
    b.themeCssDark = "ace/theme/gob";
    EXPECT_NE(a, b);
}

} // namespace
