/*
 * Exercises the cards of the appearance pane and the sample text behind their previews. The pane
 * tests put a theme manager and a pane over the shared editor settings, click cards or change a
 * setting, then look at the manager, the stored theme key and the pixels of the cards. Previews
 * are built later from the event loop, so a test waits on previewBuilds() before it looks at one.
 * The content tests need no pane and call the functions that shorten and colour the sample
 * directly.
 */
#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/preferences/QuelboAppearancePaneContent.h"
#include "apps/quelbo/preferences/QuelboAppearanceSettingsPane.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/TempHome.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class AppearancePaneTest : public TempHomeTest {
protected:
    // The editor colours are resolved from the process's settings document.
    void SetUp() override { QuelboSettingsStore::standard().reload(); }
    // The shared store outlives each test, so a default document is put back; otherwise one test's
    // font size or dark theme would reach the next.
    void TearDown() override { settings.setSettings({}); }
    QuelboEditorSettingsStore &settings = QuelboEditorSettingsStore::shared();
    static QImage image(QWidget *widget) { return widget->grab().toImage(); }
};

TEST_F(AppearancePaneTest, ClickingACardAppliesItsThemeEverywhere)
{
    QuelboThemeManager themes;
    QuelboAppearanceSettingsPane pane(themes, settings);
    EXPECT_TRUE(pane.card(QuelboAppTheme::midnight)->isSelected());
    // With the key gone, contains() below can tell whether the click wrote it again; the manager
    // still holds midnight in memory.
    QuelboSettingsStore::standard().remove("Quelbo.AppTheme");
    pane.card(QuelboAppTheme::midnight)->click();
    EXPECT_FALSE(QuelboSettingsStore::standard().contains("Quelbo.AppTheme")) << "the selected card writes nothing";

    pane.card(QuelboAppTheme::pythonBlue)->click();
    EXPECT_EQ(themes.selectedTheme(), QuelboAppTheme::pythonBlue);
    EXPECT_EQ(QuelboSettingsStore::standard().string("Quelbo.AppTheme"), "pythonBlue");
    // Exactly one card may be selected, so the midnight card must have let go as well.
    for (QuelboAppTheme theme : QuelboAppThemes::allCases())
        EXPECT_EQ(pane.card(theme)->isSelected(), theme == QuelboAppTheme::pythonBlue);
    EXPECT_FALSE(QuelboSettingsStore::standard().contains("settings1")) << "the settings document is not touched";
    EXPECT_EQ(pane.card(QuelboAppTheme::pythonBlue)->accessibleName(),
              "Python Blue. A saturated, Python-first blue workspace.");
    // The name stays the same whether or not the card is selected; the selection is told in the
    // description, which is empty for the other cards.
    EXPECT_EQ(pane.card(QuelboAppTheme::pythonBlue)->accessibleDescription(), "selected");
    EXPECT_EQ(pane.card(QuelboAppTheme::obsidian)->accessibleDescription(), "");
}

TEST_F(AppearancePaneTest, PreviewsFollowTheDarkEditorThemeForMidnightOnly)
{
    QuelboThemeManager themes;
    QuelboAppearanceSettingsPane pane(themes, settings);
    pane.resize(520, 600);
    for (QuelboAppTheme theme : QuelboAppThemes::allCases())
        EXPECT_FALSE(pane.card(theme)->hasPreview()) << "placeholders until the previews are built";
    // qWaitFor runs the event loop, which the build needs; one build fills all the cards.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.previewBuilds() == 1; }));
    QHash<QuelboAppTheme, QImage> before;
    for (QuelboAppTheme theme : QuelboAppThemes::allCases()) {
        EXPECT_TRUE(pane.card(theme)->hasPreview()) << QuelboAppThemes::rawValue(theme).toStdString();
        before.insert(theme, image(pane.card(theme)));
    }

    // Another setting leaves the previews alone; the dark theme rebuilds them.
    QuelboEditorSettings document = settings.settings();
    document.fontSize = 21;
    settings.setSettings(document);
    // Gives an unwanted rebuild the time to happen before the count is compared.
    QTest::qWait(20);
    EXPECT_EQ(pane.previewBuilds(), 1);
    document.themePref.themeCssDark = "ace/theme/solarized_dark";
    settings.setSettings(document);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.previewBuilds() == 2; }));
    // Compares two truth values: the image must be unchanged for the other themes and must differ
    // for midnight.
    for (QuelboAppTheme theme : QuelboAppThemes::allCases())
        EXPECT_EQ(image(pane.card(theme)) == before.value(theme), theme != QuelboAppTheme::midnight)
            << QuelboAppThemes::rawValue(theme).toStdString();
}

TEST(AppearancePaneContent, ANarrowPreviewCutsLinesAfterWholeWords)
{
    using QuelboAppearancePaneContent::fittedSample;
    // At 20 columns the limit falls right after "str)", so that word stays. At 17 it falls inside
    // "str)", and the cut goes back to the 15 characters of "def greet(name:". Each line is cut on
    // its own: at 14, "print(" has no space to go back to and is cut hard, while "# theme preview"
    // ends after "# theme".
    const struct {
        const char *text;
        int columns;
        const char *fitted;
    } cases[] = {
        {"def greet(name: str) -> str:", 40, "def greet(name: str) -> str:"},
        {"def greet(name: str) -> str:", 20, "def greet(name: str)"},
        {"def greet(name: str) -> str:", 17, "def greet(name:"},
        {"def greet(name: str) -> str:", 15, "def greet(name:"}, // the space just past the limit
        {"    return f\"Hello, {name}\"", 20, "    return f\"Hello,"},
        {"    return f\"Hello, {name}\"", 9, "    retur"}, // no word fits after the indent: cut at the limit
        {"print(greet(\"world\"), 42)\n# theme preview", 14, "print(greet(\"w\n# theme"},
        {"abc", 0, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fittedSample(QString::fromUtf8(c.text), c.columns), QString::fromUtf8(c.fitted)) << c.text << " / " << c.columns;
    // Every fitted line is a beginning of its line, no longer than the room.
    for (int columns = 1; columns < 40; ++columns) {
        const QStringList whole = QuelboAppearancePaneContent::sampleText().split(u'\n');
        const QStringList fitted = fittedSample(QuelboAppearancePaneContent::sampleText(), columns).split(u'\n');
        // Line breaks survive even when a line is cut very short; the equal sizes also keep the
        // indexing below in range.
        ASSERT_EQ(fitted.size(), whole.size());
        for (qsizetype i = 0; i < whole.size(); ++i) {
            EXPECT_LE(fitted[i].size(), columns);
            EXPECT_TRUE(whole[i].startsWith(fitted[i]));
        }
    }
}

TEST(AppearancePaneContent, SampleAndHighlighting)
{
    const QString sample = QuelboAppearancePaneContent::sampleText();
    EXPECT_EQ(sample.size(), 99);
    EXPECT_EQ(sample.count('\n'), 4);
    EXPECT_FALSE(sample.endsWith('\n'));
    // The callback gives red whatever it is asked for, so the comment's span has a known colour.
    const QString html = QuelboAppearancePaneContent::sampleHtml(Qt::white, [](int) { return QColor(Qt::red); });
    EXPECT_TRUE(html.contains("<span style=\"color:#ff0000\"># theme preview</span>")) << html.toStdString();
    // Quotes may be escaped or plain, as both read the same in HTML text.
    EXPECT_TRUE(html.contains("&quot;world&quot;") || html.contains("\"world\""));
}

} // namespace
