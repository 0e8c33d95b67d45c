/*
 * Checks that the named sizes, colours and fonts of the widget styling resolve to the right
 * values. QuelboStyle::sheet replaces size names in style sheet text, QuelboStyle::colour turns a
 * role, a theme palette and a dark flag into a colour, and paletteInAppearance adapts a palette to
 * the window colour it is given. Many of the colour tests compare roles with palette fields or
 * with one another, so a theme's colours can be tuned without touching them as long as these
 * relations hold.
 */
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

// Sets the Window role explicitly, since that is what the appearance test varies between a light
// and a dark window.
QPalette windowOf(const QColor &window)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    return palette;
}

// Names must be matched as whole words: outline(hairline) ends in line(hairline), and a plain text
// search would change it. The placeholders %1 and %2 and Qt's own palette(highlight) have to pass
// through untouched.
TEST(StyleSheetTokens, SpacingLineAndRadiusNamesBecomePixelsAndTheRestStaysAsWritten)
{
    // The scales are separate even where their names coincide: hairline is 1px in space, line and
    // radius alike, while regular is 8px in space and unknown to radius.
    const struct {
        const char *sheet;
        const char *expanded;
    } cases[] = {
        {"QPushButton { padding: space(tight) space(regular); }", "QPushButton { padding: 2px 8px; }"},
        {"QLabel { margin-left: space(broad); border: 1px solid %1; }", "QLabel { margin-left: 16px; border: 1px solid %1; }"},
        {"QLabel { padding: space(page); } QFrame { padding: space(hairline); }", "QLabel { padding: 24px; } QFrame { padding: 1px; }"},
        // A name the scale does not have is left, so the sheet fails to apply visibly rather than silently.
        {"QLabel { padding: space(huge) 4px; }", "QLabel { padding: space(huge) 4px; }"},
        // Border widths have a scale of their own; a spacing name is none of its steps.
        {"QLineEdit { border: line(hairline) solid %1; } QLineEdit:focus { border: line(strong) solid %2; }",
         "QLineEdit { border: 1px solid %1; } QLineEdit:focus { border: 2px solid %2; }"},
        {"QLabel { border-left: line(bar) solid; border: line(tight) solid; }", "QLabel { border-left: 3px solid; border: line(tight) solid; }"},
        {"QLabel { outline(hairline); }", "QLabel { outline(hairline); }"},
        // Radii have their own names: a spacing step and a line width are none of them.
        {"QPushButton { border-radius: radius(control); } QFrame { border-radius: radius(window); }",
         "QPushButton { border-radius: 5px; } QFrame { border-radius: 14px; }"},
        {"QLabel { border: line(hairline) solid; border-radius: radius(hairline); padding: space(regular); }",
         "QLabel { border: 1px solid; border-radius: 1px; padding: 8px; }"},
        {"QLabel { border-radius: radius(regular); }", "QLabel { border-radius: radius(regular); }"},
        {"color: palette(highlight);", "color: palette(highlight);"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboStyle::sheet(QString::fromUtf8(c.sheet)), QString::fromUtf8(c.expanded)) << c.sheet;
}

TEST(StyleColourRoles, StatusRolesHaveADeeperShadeOnALightWindow)
{
    const QuelboPalette theme = QuelboAppThemes::palette(QuelboAppTheme::midnight);
    for (const QuelboColourRole role : {QuelboColourRole::error, QuelboColourRole::success, QuelboColourRole::warning,
                                        QuelboColourRole::info}) {
        // The last argument selects the dark appearance. The light variant must have the lower
        // lightness, so that it stands out against a bright window.
        const QColor dark = QuelboStyle::colour(role, theme, true);
        const QColor light = QuelboStyle::colour(role, theme, false);
        EXPECT_TRUE(dark.isValid() && light.isValid()) << int(role);
        EXPECT_LT(light.lightness(), dark.lightness()) << int(role);
    }
    // Success and error are told apart by hue, not only by lightness.
    for (const bool dark : {true, false}) {
        const int error = QuelboStyle::colour(QuelboColourRole::error, theme, dark).hue();
        const int success = QuelboStyle::colour(QuelboColourRole::success, theme, dark).hue();
        // Hue is a degree on the colour wheel: values of 0 and 120, for instance, differ by 120
        // and pass.
        EXPECT_GT(std::abs(error - success), 60) << dark;
    }
}

TEST(StyleColourRoles, TextTonesFollowTheAppearanceAndAccentsFollowTheTheme)
{
    const QuelboPalette theme = QuelboAppThemes::palette(QuelboAppTheme::warmGraphite);
    // Lightness runs from 0 to 255, so primary text is white in the dark appearance and black in
    // the light one.
    EXPECT_EQ(QuelboStyle::colour(QuelboColourRole::text, theme, true).lightness(), 255);
    EXPECT_EQ(QuelboStyle::colour(QuelboColourRole::text, theme, false).lightness(), 0);
    // Primary, muted and faint text fade in that order.
    for (const bool dark : {true, false}) {
        // The tones are ranked by their opacity, so a fainter one lets more of the surface behind
        // it through.
        const qreal text = QuelboStyle::colour(QuelboColourRole::text, theme, dark).alphaF();
        const qreal muted = QuelboStyle::colour(QuelboColourRole::muted, theme, dark).alphaF();
        const qreal faint = QuelboStyle::colour(QuelboColourRole::faint, theme, dark).alphaF();
        EXPECT_GT(text, muted);
        EXPECT_GT(muted, faint);
    }
    // Compared in the dark appearance, where these roles equal the theme's own fields. For a light
    // window paletteInAppearance gives a different gold and panel.
    EXPECT_EQ(QuelboStyle::colour(QuelboColourRole::accent, theme, true), theme.blue);
    EXPECT_EQ(QuelboStyle::colour(QuelboColourRole::highlight, theme, true), theme.gold);
    EXPECT_EQ(QuelboStyle::colour(QuelboColourRole::panel, theme, true), theme.panel);
}

TEST(StyleColourRoles, SelectionsAreTheirAccentSeenThrough)
{
    // A selected row and selected text keep the hue of their accent and let the surface under them show.
    for (const QuelboAppTheme theme : QuelboAppThemes::allCases())
        for (const bool dark : {true, false}) {
            const QuelboPalette palette = QuelboAppThemes::palette(theme);
            const QColor row = QuelboStyle::colour(QuelboColourRole::selection, palette, dark);
            const QColor text = QuelboStyle::colour(QuelboColourRole::textSelection, palette, dark);
            // rgb() leaves out the alpha, so this compares the colour alone. The loop below then
            // asks for an alpha strictly between 0 and 1, which makes the fill neither invisible
            // nor solid.
            EXPECT_EQ(row.rgb(), QuelboStyle::colour(QuelboColourRole::highlight, palette, dark).rgb()) << int(theme) << dark;
            EXPECT_EQ(text.rgb(), QuelboStyle::colour(QuelboColourRole::accent, palette, dark).rgb()) << int(theme) << dark;
            for (const QColor &fill : {row, text}) {
                EXPECT_GT(fill.alphaF(), 0.0);
                EXPECT_LT(fill.alphaF(), 1.0);
            }
        }
}

// The comparison uses rgba(), which includes the alpha, so these roles must also be fully opaque,
// in contrast to the selections above.
TEST(StyleColourRoles, FixedRolesAreTheSameInEveryThemeAndAppearance)
{
    // Text on an accent fill keeps its contrast, and a mix toward white or black its direction, in every theme.
    const struct {
        QuelboColourRole role;
        QColor expected;
    } cases[] = {
        {QuelboColourRole::onAccent, QColor(255, 255, 255)},
        {QuelboColourRole::tint, QColor(255, 255, 255)},
        {QuelboColourRole::shade, QColor(0, 0, 0)},
    };
    for (const QuelboAppTheme theme : {QuelboAppTheme::obsidian, QuelboAppTheme::midnight, QuelboAppTheme::pythonBlue,
                                       QuelboAppTheme::warmGraphite})
        for (const bool dark : {true, false})
            for (const auto &c : cases)
                EXPECT_EQ(QuelboStyle::colour(c.role, QuelboAppThemes::palette(theme), dark).rgba(), c.expected.rgba())
                    << int(theme) << dark << int(c.role);
}

TEST(StyleColourRoles, ALightWindowLendsItsColoursToTheSurfaces)
{
    const QuelboPalette theme = QuelboAppThemes::palette(QuelboAppTheme::midnight);
    const QColor window(0xF3, 0xF3, 0xF4);
    const QuelboPalette light = QuelboStyle::paletteInAppearance(theme, windowOf(window));
    EXPECT_EQ(light.panel, window);
    // darker(106) divides the HSV value by 1.06: the window's 244 (0xF4) becomes about 230, which
    // sets the canvas slightly below the panel.
    EXPECT_EQ(light.canvas, window.darker(106));
    // Gold is darkened for the light window, while blue is taken over as it is.
    EXPECT_LT(light.gold.lightness(), theme.gold.lightness());
    EXPECT_EQ(light.blue, theme.blue);
    // A dark window changes nothing: the whole palette comes back equal to the theme.
    EXPECT_EQ(QuelboStyle::paletteInAppearance(theme, windowOf(QColor(0x1e, 0x1f, 0x22))), theme);
}

TEST(StyleTypeScale, ASizeOfTheScaleIsDrawnOnePointToOnePixel)
{
    for (const qreal points : {QuelboTextSize::caption, QuelboTextSize::body, QuelboTextSize::headline}) {
        const QFont font = QuelboStyle::font(points, QFont::DemiBold);
        // QFontInfo reports the font that is really used, whose pixel size may differ a little
        // from the one asked for, hence the tolerance of one pixel.
        EXPECT_NEAR(QFontInfo(font).pixelSize(), points, 1.0) << points;
        EXPECT_EQ(font.weight(), QFont::DemiBold);
    }
    // The third argument asks for the system's fixed-width family in place of the usual one.
    EXPECT_EQ(QuelboStyle::font(QuelboTextSize::body, QFont::Normal, true).family(),
              QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

} // namespace
