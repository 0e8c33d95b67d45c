// The editor colours read from the theme scripts that ace-builds ships.
#include "apps/quelbo/editor/common/QuelboEditorTheme.h"
#include "apps/quelbo/editor/common/QuelboMarkerColors.h"
#include "apps/quelbo/foundation/QuelboEditorSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QColor rgba(int r, int g, int b, int a = 255) { return QColor(r, g, b, a); }

TEST(EditorThemeTest, EveryShippedThemeParses)
{
    // The default theme's script carries no CSS: its rules live in the
    // editor's own script, so no colours can be read from its file.
    const QStringList exclusions{QStringLiteral("textmate")};
    const QDir folder(QuelboEditorTheme::themeFolder());
    const QStringList files = folder.entryList({QStringLiteral("theme-*.js")}, QDir::Files);
    // entryList gives an empty list for a folder that is missing or has no matching file, and the
    // loop below would then pass without testing anything. The floor of 40 stops that.
    ASSERT_GE(files.size(), 40) << qPrintable(folder.path());
    for (const QString &file : files) {
        // Cuts off the 6 characters of "theme-" and the 3 of ".js", which make the 9:
        // "theme-monokai.js" has 16 characters, so mid(6, 7) leaves "monokai".
        const QString name = file.mid(6, file.size() - 9);
        const auto theme = QuelboEditorTheme::load(QStringLiteral("ace/theme/") + name);
        if (exclusions.contains(name)) {
            EXPECT_FALSE(theme) << qPrintable(name);
            continue;
        }
        // Guards the dereferences below, and ends the test at the first theme that fails to load.
        ASSERT_TRUE(theme) << qPrintable(name);
        EXPECT_NE(theme->background, theme->foreground) << qPrintable(name);
        // Loading the same file twice gives equal themes.
        EXPECT_EQ(*theme, *QuelboEditorTheme::load(QStringLiteral("ace/theme/") + name));
    }
}

TEST(EditorThemeTest, MonokaiColoursComeFromItsRules)
{
    const auto monokai = QuelboEditorTheme::load(QStringLiteral("ace/theme/monokai"));
    ASSERT_TRUE(monokai);
    EXPECT_EQ(monokai->background, rgba(0x27, 0x28, 0x22));
    EXPECT_EQ(monokai->foreground, rgba(0xF8, 0xF8, 0xF2));
    EXPECT_EQ(monokai->gutterBackground, rgba(0x2F, 0x31, 0x29));
    EXPECT_EQ(monokai->gutterForeground, rgba(0x8F, 0x90, 0x8A));
    EXPECT_EQ(monokai->cursor, rgba(0xF8, 0xF8, 0xF0));
    EXPECT_EQ(monokai->selection, rgba(0x49, 0x48, 0x3E));
    EXPECT_EQ(monokai->keyword, rgba(0xF9, 0x26, 0x72));
    EXPECT_EQ(monokai->number, rgba(0xAE, 0x81, 0xFF));
    // An unknown name and a path with nothing after its slash both give an empty optional, not a
    // theme made of fallback colours.
    EXPECT_FALSE(QuelboEditorTheme::load(QStringLiteral("ace/theme/no_such_theme")));
    EXPECT_FALSE(QuelboEditorTheme::load(QStringLiteral("/")));
}

TEST(EditorThemeTest, ColourSyntax)
{
    struct Case {
        QString css;
        std::optional<QColor> colour;
    };
    // Short hex doubles its digits, and a fourth digit is the alpha, placed last: #abcd is aa, bb,
    // cc with alpha dd. Spaces around the text and letter case don't matter. The half-transparent
    // case expects fromRgbF because QColor keeps 16 bits a channel and compares them exactly: 0.5
    // is stored as 32768, while the 8-bit 128 would become 32896. The name red is refused although
    // QColor itself knows it.
    const QList<Case> cases{
        {QStringLiteral("#abc"), rgba(0xaa, 0xbb, 0xcc)},
        {QStringLiteral("#abcd"), rgba(0xaa, 0xbb, 0xcc, 0xdd)},
        {QStringLiteral("#12345"), std::nullopt},
        {QStringLiteral("#1234567"), std::nullopt},
        {QStringLiteral("  #FFF "), rgba(255, 255, 255)},
        {QStringLiteral("rgba(255, 0, 0, 0.5)"), QColor::fromRgbF(1, 0, 0, 0.5)},
        {QStringLiteral("rgb(255,0,0"), std::nullopt},
        {QStringLiteral("rgb(50%, 0, 0)"), std::nullopt},
        {QStringLiteral("transparent"), QColor::fromRgbF(0, 0, 0, 0)},
        {QStringLiteral("WHITE"), QColor::fromRgbF(1, 1, 1, 1)},
        {QStringLiteral("red"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboEditorTheme::color(c.css), c.colour) << qPrintable(c.css);
}

// The css goes unescaped between the double quotes of a script string. A caller therefore writes a
// line break as \\n in C++, which reaches the script as a backslash and an n; a raw line break or
// a double quote would break the string.
QString themeSource(const QString &css)
{
    return QStringLiteral("define(function(require, exports) {\nexports.isDark = true;\nexports.cssClass = \"x\";\n"
                          "exports.cssText = \"") + css + QStringLiteral("\";\n});\n");
}

TEST(EditorThemeTest, SlotRulesAndFallbacks)
{
    // Only the main rule: every other slot from the fallbacks.
    const auto bare = QuelboEditorTheme::fromAceThemeSource(themeSource(QStringLiteral(".x {\\n  background-color: #101010;\\n  color: #f0f0f0\\n}")));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->keyword, QColor(0x0a, 0x84, 0xff));
    EXPECT_EQ(bare->gutterBackground, bare->background);
    // The gutter's numbers take the text colour at 58% alpha, built from the same float fractions
    // because the comparison is exact.
    EXPECT_EQ(bare->gutterForeground, QColor::fromRgbF(bare->foreground.redF(), bare->foreground.greenF(), bare->foreground.blueF(), 0.58f));
    EXPECT_EQ(bare->cursor, bare->foreground);
    EXPECT_EQ(bare->number, bare->keyword);
    EXPECT_EQ(bare->string, bare->foreground);
    EXPECT_EQ(bare->type, bare->function);
    EXPECT_EQ(bare->attribute, bare->keyword);

    // These rules compete for slots. The compound selectors with ace_operator and ace_doc come
    // first yet lose to the plain ones, so keyword is #222222 and comment is #444444, found in a
    // comma list. The gutter takes the active-line background, not the plain gutter's. The first
    // numeric rule has no readable colour, so the second supplies #777777, which attribute, having
    // no rule, uses too.
    const auto theme = QuelboEditorTheme::fromAceThemeSource(themeSource(QStringLiteral(
        ".x {background: #000000; color: #ffffff}\\n"
        ".x .ace_keyword.ace_operator {color: #111111}\\n"
        ".x .ace_keyword {color: #222222}\\n"
        ".x .ace_comment.ace_doc {color: #333333}\\n"
        ".x .ace_comment, .x .y {color: #444444}\\n"
        ".x .ace_gutter-active-line {background: #555555}\\n"
        ".x .ace_gutter {background: #666666}\\n"
        ".x .ace_constant.ace_numeric {color: nonsense}\\n"
        ".x .ace_constant.ace_numeric {color: #777777}\\n")));
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->keyword, QColor(0x22, 0x22, 0x22));
    EXPECT_EQ(theme->comment, QColor(0x44, 0x44, 0x44));
    EXPECT_EQ(theme->gutterBackground, QColor(0x55, 0x55, 0x55));
    EXPECT_EQ(theme->number, QColor(0x77, 0x77, 0x77));
    EXPECT_EQ(theme->attribute, QColor(0x77, 0x77, 0x77));

    // CSS without the script around it isn't accepted, and neither is a script whose only rule is
    // for .y inside .x: the main colours must come from a rule for .x itself.
    EXPECT_FALSE(QuelboEditorTheme::fromAceThemeSource(QStringLiteral(".x {background: #000; color: #fff}")));
    EXPECT_FALSE(QuelboEditorTheme::fromAceThemeSource(themeSource(QStringLiteral(".x .y {background: #000; color: #fff}"))));
}

TEST(EditorThemeTest, MidnightKeepsThreeColoursOfItsTheme)
{
    const QuelboEditorTheme plain = QuelboEditorTheme::midnight(std::nullopt);
    EXPECT_EQ(plain.string, QColor(0xE6, 0xED, 0xF3));
    EXPECT_EQ(plain.type, QColor(0xE6, 0xED, 0xF3));
    EXPECT_EQ(plain.attribute, QColor(0xD9, 0xA4, 0x41));
    const auto monokai = QuelboEditorTheme::load(QStringLiteral("ace/theme/monokai"));
    // The background stays midnight's own #171D1F, not monokai's #272822, while the three borrowed
    // slots follow the theme passed in.
    const QuelboEditorTheme based = QuelboEditorTheme::midnight(monokai);
    EXPECT_EQ(based.string, monokai->string);
    EXPECT_EQ(based.type, monokai->type);
    EXPECT_EQ(based.attribute, monokai->attribute);
    EXPECT_EQ(based.background, QColor(0x17, 0x1D, 0x1F));
}

// Sets the user's editor themes for one test and restores them after.
class EditorThemes {
public:
    // saved_ is filled before the body runs. The body then changes two fields of a copy, so the
    // user's other settings stay in force.
    EditorThemes(const QString &light, const QString &dark) : saved_(QuelboEditorSettingsStore::shared().settings())
    {
        QuelboEditorSettings settings = saved_;
        settings.themePref.themeCssLight = light;
        settings.themePref.themeCssDark = dark;
        QuelboEditorSettingsStore::shared().setSettings(settings);
    }
    // Runs also when a failed assertion leaves the test early. The store is shared, so later tests
    // would otherwise see these themes.
    ~EditorThemes() { QuelboEditorSettingsStore::shared().setSettings(saved_); }

private:
    QuelboEditorSettings saved_;
};

TEST(EditorThemeTest, ResolvesTheAppThemeAndTheEditorPreferences)
{
    const auto load = [](const char *name) { return QuelboEditorTheme::load(QStringLiteral("ace/theme/") + QLatin1String(name)); };
    const auto midnight = QuelboEditorTheme::midnight;
    struct Case {
        const char *name;
        QString light;
        QString dark;
        QuelboAppTheme appTheme;
        bool isDark;
        std::optional<QuelboEditorTheme> expected;
    };
    const QString chrome = QStringLiteral("ace/theme/chrome");
    const QString monokai = QStringLiteral("ace/theme/monokai");
    const QString missing = QStringLiteral("ace/theme/no_such_theme");
    // In the dark rows, three app themes bring their own fixed editor theme, so a missing dark
    // preference does them no harm; midnight is the one that reads it. In the light rows the app
    // theme plays no part and the light preference decides.
    const Case cases[] = {
        {"dark obsidian ignores the preferences", chrome, missing, QuelboAppTheme::obsidian, true, load("dracula")},
        {"dark python blue", chrome, missing, QuelboAppTheme::pythonBlue, true, load("cobalt")},
        {"dark warm graphite", chrome, missing, QuelboAppTheme::warmGraphite, true, load("gruvbox")},
        {"light takes the light preference", chrome, monokai, QuelboAppTheme::obsidian, false, load("chrome")},
        {"light with monokai chosen", monokai, chrome, QuelboAppTheme::midnight, false, load("monokai")},
        {"dark midnight borrows from the dark preference", chrome, monokai, QuelboAppTheme::midnight, true, midnight(load("monokai"))},
        {"dark midnight without its theme file", chrome, missing, QuelboAppTheme::midnight, true, midnight(std::nullopt)},
        {"light with no theme chosen", QString(), monokai, QuelboAppTheme::pythonBlue, false, std::nullopt},
        {"a bare name is the whole name", QStringLiteral("monokai"), chrome, QuelboAppTheme::warmGraphite, false, load("monokai")},
        {"a path ending in a slash names nothing", QStringLiteral("ace/theme/"), chrome, QuelboAppTheme::obsidian, false, std::nullopt},
    };
    // Both sides of the comparison go through load, so a missing theme file would leave them
    // equally empty and a row would pass without proof. This guard rules that out.
    ASSERT_TRUE(load("dracula") && load("cobalt") && load("gruvbox") && load("chrome") && load("monokai"));
    for (const Case &c : cases) {
        const EditorThemes themes(c.light, c.dark);
        EXPECT_EQ(QuelboEditorTheme::resolve(c.appTheme, c.isDark), c.expected) << c.name;
    }
}

TEST(EditorThemeTest, SyntaxColoursWithAndWithoutATheme)
{
    namespace System = QuelboMarkerColors;
    const QuelboEditorTheme midnight = QuelboEditorTheme::midnight(std::nullopt);
    struct Case {
        QuelboSyntaxRole role;
        QColor withoutTheme;
        QColor withMidnight;
    };
    const QColor foreground(0xE6, 0xED, 0xF3), amber(0xD9, 0xA4, 0x41), blue(0x6F, 0xB6, 0xFF);
    // Related roles share a colour, such as keyword with link and number with constant. The
    // comment row takes its midnight colour from the theme itself, so it checks the mapping and
    // not a value.
    const Case cases[] = {
        {QuelboSyntaxRole::keyword, System::blue, blue},
        {QuelboSyntaxRole::link, System::blue, blue},
        {QuelboSyntaxRole::function, System::blue, foreground},
        {QuelboSyntaxRole::heading, System::blue, foreground},
        {QuelboSyntaxRole::type, System::teal, foreground},
        {QuelboSyntaxRole::tag, System::teal, foreground},
        {QuelboSyntaxRole::number, System::orange, amber},
        {QuelboSyntaxRole::constant, System::orange, amber},
        {QuelboSyntaxRole::string, System::green, foreground},
        {QuelboSyntaxRole::comment, System::secondaryLabel(), midnight.comment},
        {QuelboSyntaxRole::attribute, System::purple, amber},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QuelboEditorTheme::syntaxColor(c.role, std::nullopt), c.withoutTheme) << int(c.role);
        EXPECT_EQ(QuelboEditorTheme::syntaxColor(c.role, midnight), c.withMidnight) << int(c.role);
    }
}

TEST(EditorThemeTest, AThemeFileIsParsedOnceUntilItChanges)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Returns nothing because ASSERT_TRUE needs a void function. The QFile closes as the lambda
    // ends, so the text is written out before the next load.
    const auto write = [&](const QString &css) {
        QFile file(folder.filePath(QStringLiteral("theme-mine.js")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(themeSource(css).toUtf8());
    };
    write(QStringLiteral(".x {background: #000000; color: #ffffff}"));
    const qint64 before = QuelboEditorTheme::themeFileParses();
    const auto first = QuelboEditorTheme::load(QStringLiteral("ace/theme/mine"), folder.path());
    ASSERT_TRUE(first);
    // The bare name and the full path lead to the same file, and these five loads add nothing to
    // the one parse counted below.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(QuelboEditorTheme::load(QStringLiteral("mine"), folder.path()), first);
    EXPECT_EQ(QuelboEditorTheme::themeFileParses(), before + 1);

    // An edited file is read again; a removed one gives none.
    write(QStringLiteral(".x {background: #102030; color: #ffffff}"));
    // The new CSS is as long as the old, so the file's size alone can't show the edit.
    const auto edited = QuelboEditorTheme::load(QStringLiteral("ace/theme/mine"), folder.path());
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->background, QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(QuelboEditorTheme::themeFileParses(), before + 2);
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("theme-mine.js"))));
    EXPECT_FALSE(QuelboEditorTheme::load(QStringLiteral("ace/theme/mine"), folder.path()));
}

} // namespace
