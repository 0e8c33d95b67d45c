/*
 * Tests the look of the application: themes and their storage, a style that keeps controls and
 * keyboard focus visible, the symbol images, an icon tile and a view that shortens file and web
 * locations. Much of it is checked by drawing a widget or symbol into a QImage and measuring
 * pixels. The theme tests share the application palette, the settings store and the editor
 * settings, which ThemeTest reloads or puts back around them. QuelboFocusProbe and FlatRows draw
 * no focus themselves, so a focus mark found on them comes from the style under test.
 */
#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/foundation/widgets/QuelboCompactLocationView.h"
#include "apps/quelbo/foundation/widgets/QuelboIconTile.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "support/LogCapture.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/TempHome.h"

#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTest>
#include <QVBoxLayout>
#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The palette and the shared editor settings outlive a single test. TearDown puts both back, or a
// test that goes dark would change the colours that the next one measures.
class ThemeTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        QuelboSettingsStore::standard().reload();
        oldPalette = QApplication::palette();
    }
    void TearDown() override
    {
        QApplication::setPalette(oldPalette);
        QuelboEditorSettingsStore::shared().setSettings({});
    }
    QPalette oldPalette;
};

TEST_F(ThemeTest, StoredChoiceIsReadExactly)
{
    // Matching is exact: "Midnight" fails on its capital and "obsidian " on its closing space, and
    // both fall back to midnight. An empty optional stands for a key that is absent.
    const struct {
        std::optional<QString> stored;
        QuelboAppTheme theme;
    } cases[] = {
        {std::nullopt, QuelboAppTheme::midnight},
        {"", QuelboAppTheme::midnight},
        {"Midnight", QuelboAppTheme::midnight},
        {"obsidian ", QuelboAppTheme::midnight},
        {"warmGraphite", QuelboAppTheme::warmGraphite},
        {"pythonBlue", QuelboAppTheme::pythonBlue},
    };
    for (const auto &c : cases) {
        if (c.stored)
            QuelboSettingsStore::standard().setValue("Quelbo.AppTheme", *c.stored);
        else
            QuelboSettingsStore::standard().remove("Quelbo.AppTheme");
        // Built after the key is written or removed, because the choice is read from the store
        // when the manager is created.
        QuelboThemeManager manager;
        EXPECT_EQ(manager.selectedTheme(), c.theme) << (c.stored ? c.stored->toStdString() : "absent");
    }
    QuelboSettingsStore::standard().remove("Quelbo.AppTheme");
    QuelboThemeManager manager;
    EXPECT_FALSE(QuelboSettingsStore::standard().contains("Quelbo.AppTheme")) << "creation writes nothing";
}

TEST_F(ThemeTest, ApplyingPersistsAndGoesDark)
{
    QuelboThemeManager manager; // midnight
    // The white window colour is a marker. It is set once the manager exists, so if it is still
    // there after the first applyTheme, that call left the palette alone.
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    QApplication::setPalette(light);
    QSignalSpy changed(&manager, &QuelboThemeManager::changed);

    // This theme is already selected, so the call must do nothing: no signal, no stored key, no
    // new palette.
    manager.applyTheme(QuelboAppTheme::midnight);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(QuelboSettingsStore::standard().contains("Quelbo.AppTheme"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(Qt::white)) << "appearance untouched";

    manager.applyTheme(QuelboAppTheme::obsidian);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(QuelboSettingsStore::standard().string("Quelbo.AppTheme"), "obsidian");
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 80) << "every theme is dark";
    // A second manager stands in for a restart, since it can learn the choice only from the store.
    QuelboThemeManager relaunched;
    EXPECT_EQ(relaunched.selectedTheme(), QuelboAppTheme::obsidian);
}

TEST_F(ThemeTest, DisabledMenuItemsAreDrawnFlatInTheDarkAppearance)
{
    QuelboThemeManager::applyDarkAppearance();
    // QWidget::setStyle does not take ownership. The pointer is declared before the menu, so the
    // style is destroyed after the widget that uses it.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QMenu menu;
    menu.setStyle(fusion.get());
    QAction *save = menu.addAction(QStringLiteral("Save As\u2026 Reload From Disk"));
    save->setEnabled(false);
    menu.adjustSize();
    const QImage image = menu.grab().toImage();
    // Nothing brighter than the disabled text: no light copy of it beside it.
    const int disabledText = QApplication::palette().color(QPalette::Disabled, QPalette::Text).lightness();
    int brightest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            brightest = std::max(brightest, image.pixelColor(x, y).lightness());
    // The upper limit leaves 8 steps of lightness as a margin. The lower one, on the next line,
    // keeps an image without text from passing.
    EXPECT_LE(brightest, disabledText + 8);
    EXPECT_GT(brightest, QApplication::palette().color(QPalette::Window).lightness()) << "the text is drawn";
}

TEST_F(ThemeTest, UncheckedRadioButtonsAndCheckBoxesStandOutOnADarkWindow)
{
    QuelboThemeManager::applyDarkAppearance();
    const int window = QApplication::palette().color(QPalette::Window).lightness();
    // The brightest pixel of an unchecked control without its text: its
    // outline. Fusion's own is darker than the window.
    const auto outline = [](QStyle *style, QAbstractButton &button) {
        button.setStyle(style);
        button.adjustSize();
        const QImage image = button.grab().toImage();
        int brightest = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                brightest = std::max(brightest, image.pixelColor(x, y).lightness());
        return brightest;
    };
    // Both styles are declared before the controls and so outlive them. The radio button is
    // measured twice, the second call replacing Fusion on the same widget.
    QuelboAppStyle style;
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QRadioButton radio;
    QCheckBox check;
    // Lightness runs from 0 to 255. With a window at 50, Fusion's outline would have to stay under
    // 70 and the application's to exceed 90.
    EXPECT_LT(outline(fusion.get(), radio), window + 20) << "Fusion's outline is lost on the window";
    EXPECT_GT(outline(&style, radio), window + 40);
    EXPECT_GT(outline(&style, check), window + 40);
}

// A control of the application's own that paints itself and takes the keyboard.
class QuelboFocusProbe : public QWidget {
    Q_OBJECT
public:
    // With TabFocus alone, a click does not move the focus here. On the fixed 60 by 24 pixels a
    // ring one pixel wide has 2 * 60 + 2 * 22 = 164 pixels, well over the 60 that the focus test
    // asks it to exceed. Q_OBJECT in a .cpp file needs the .moc include at the end of the file.
    explicit QuelboFocusProbe(QWidget *parent) : QWidget(parent)
    {
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(60, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), palette().window()); }
};

// A delegate that paints its rows flat, as the panels' delegates do, and no focus.
class FlatRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The option's state is not looked at, so neither selection nor focus changes what is
        // drawn.
        painter->fillRect(option.rect, option.palette.base());
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {120, 22}; }
};

// How many pixels of `image` inside `area` are close to `colour`.
int pixelsNear(const QImage &image, const QRect &area, const QColor &colour)
{
    // The area is clamped to the image; QRect's bottom and right are the last pixels inside, hence
    // the <=. Closeness is the sum of the three channel differences: against (100, 100, 100), the
    // colour (120, 120, 119) counts with 59 and (120, 120, 120) does not.
    int found = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) + std::abs(pixel.blue() - colour.blue()) < 60)
                ++found;
        }
    return found;
}

// In every theme, light and dark, the keyboard's place shows in the theme's
// focus colour: the current row of a list whose rows paint no focus of
// their own, a push button and a control of our own reached by Tab. The
// rows without the keyboard show none of it.
TEST_F(ThemeTest, TheFocusShowsInTheThemesFocusColourInEveryTheme)
{
    QuelboAppStyle style;
    for (const bool dark : {false, true}) {
        if (dark)
            QuelboThemeManager::applyDarkAppearance();
        else
            QApplication::setPalette(oldPalette);
        for (QuelboAppTheme theme : QuelboAppThemes::allCases()) {
            QuelboThemeManager::shared().applyTheme(theme);
            const std::string name = QuelboAppThemes::rawValue(theme).toStdString() + (dark ? " dark" : " light");
            QWidget window;
            auto *column = new QVBoxLayout(&window);
            // The controls are made in the order in which Tab must reach them, because Qt's
            // default focus chain follows the order of creation.
            auto *list = new QListView(&window);
            auto *rows = new QStringListModel({"one", "two", "three"}, list);
            list->setModel(rows);
            // The view does not take ownership of its delegate, so the list is also passed as the
            // parent that deletes it.
            list->setItemDelegate(new FlatRows(list));
            auto *button = new QPushButton(QStringLiteral("Restore"), &window);
            auto *probe = new QuelboFocusProbe(&window);
            // A default button filled with the accent, as the cards' first buttons are.
            auto *filled = new QPushButton(QStringLiteral("Set Up"), &window);
            const QColor accent = QuelboStyle::colour(QuelboColourRole::accent, &window);
            filled->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %1; }").arg(accent.name()));
            column->addWidget(list);
            column->addWidget(button);
            column->addWidget(probe);
            column->addWidget(filled);
            // QWidget::setStyle does not reach child widgets, so setting it on the window would
            // leave these four without it. The casts give the braced list a single element type.
            for (QWidget *styled : {static_cast<QWidget *>(list), static_cast<QWidget *>(button), static_cast<QWidget *>(probe),
                                    static_cast<QWidget *>(filled)})
                styled->setStyle(&style);
            window.resize(200, 200);
            window.show();
            window.activateWindow();
            // A widget has the keyboard focus only while its window is active, and activation may
            // come later than the request. Without the wait, the grabs could be taken too early.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            const QColor focus = QuelboStyle::colour(QuelboColourRole::accent, list);

            list->setFocus(Qt::TabFocusReason);
            list->setCurrentIndex(rows->index(1));
            // visualRect is in viewport coordinates, so the viewport is grabbed and not the list
            // with its frame.
            const QImage viewport = list->viewport()->grab().toImage();
            const QRect current = list->visualRect(rows->index(1));
            // Row 0 lies directly above the current row. Its last three pixel rows are left out,
            // so a ring that spills a little over the border is not counted against it; 19 of the
            // 22 remain.
            const QRect other = list->visualRect(rows->index(0)).adjusted(0, 0, 0, -3);
            EXPECT_GT(pixelsNear(viewport, current, focus), current.width()) << name << ": the current row shows no focus";
            EXPECT_EQ(pixelsNear(viewport, other, focus), 0) << name << ": a row without the keyboard shows it";

            for (QWidget *control : {static_cast<QWidget *>(button), static_cast<QWidget *>(probe)}) {
                // The key goes to the widget that has the focus, as a real key press would. The
                // ASSERT below confirms that the focus moved, since the grab would otherwise show
                // a control without it.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                ASSERT_EQ(QApplication::focusWidget(), control) << name;
                const QImage drawn = control->grab().toImage();
                EXPECT_GT(pixelsNear(drawn, drawn.rect(), focus), control->width()) << name << ": " << control->metaObject()->className()
                                                                                    << " shows no focus";
            }
            // On the accent's own fill the ring shows by the line inside it.
            const QImage unfocused = filled->grab().toImage();
            // Counting pixels near the focus colour would find the whole fill here, so the button
            // is drawn without and with the focus and the two images are compared. The first grab
            // has to come before this Tab.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), filled) << name;
            const QImage focused = filled->grab().toImage();
            int changed = 0;
            for (int y = 0; y < focused.height(); ++y)
                for (int x = 0; x < focused.width(); ++x)
                    changed += focused.pixelColor(x, y) != unfocused.pixelColor(x, y);
            EXPECT_GT(changed, filled->width()) << name << ": a button filled with the accent shows no focus";
        }
    }
}

TEST_F(ThemeTest, PalettesAndRawValues)
{
    for (QuelboAppTheme theme : QuelboAppThemes::allCases())
        EXPECT_EQ(QuelboAppThemes::fromRaw(QuelboAppThemes::rawValue(theme)), theme);
    const QuelboPalette obsidian = QuelboAppThemes::palette(QuelboAppTheme::obsidian);
    EXPECT_EQ(obsidian.blue, QColor::fromRgbF(0.55f, 0.45f, 0.98f));
    // These two themes differ in their accent but share the gold.
    EXPECT_EQ(obsidian.gold, QuelboAppThemes::palette(QuelboAppTheme::midnight).gold);
    EXPECT_NE(obsidian, QuelboAppThemes::palette(QuelboAppTheme::pythonBlue));
    EXPECT_EQ(QuelboAppThemes::palette(QuelboAppTheme::warmGraphite).canvas, QColor::fromRgbF(0.085f, 0.08f, 0.075f));
}

TEST_F(ThemeTest, EditorThemeFollowsThemeAndSettings)
{
    QuelboThemeManager manager;
    // The order of the rows matters after the loop: midnight comes last, so the manager is still
    // on it when the user's settings are stored below.
    const struct {
        QuelboAppTheme theme;
        const char *dark;
    } cases[] = {
        {QuelboAppTheme::obsidian, "ace/theme/dracula"},
        {QuelboAppTheme::pythonBlue, "ace/theme/cobalt"},
        {QuelboAppTheme::warmGraphite, "ace/theme/gruvbox"},
        {QuelboAppTheme::midnight, "ace/theme/monokai"},
    };
    for (const auto &c : cases) {
        manager.applyTheme(c.theme);
        EXPECT_EQ(manager.aceThemeName(true), c.dark);
        EXPECT_EQ(manager.aceThemeName(false), "ace/theme/chrome");
    }
    QuelboEditorSettings settings;
    settings.themePref.themeCssDark = "ace/theme/nord_dark";
    settings.themePref.themeCssLight = "ace/theme/github";
    QuelboEditorSettingsStore::shared().setSettings(settings);
    // Under midnight the user's dark choice replaces monokai. Obsidian keeps dracula with the same
    // settings in force, yet follows the light choice, so the two are decided separately.
    EXPECT_EQ(manager.aceThemeName(true), "ace/theme/nord_dark") << "midnight follows the user's dark theme";
    manager.applyTheme(QuelboAppTheme::obsidian);
    EXPECT_EQ(manager.aceThemeName(false), "ace/theme/github");
    EXPECT_EQ(manager.aceThemeName(true), "ace/theme/dracula");
}

// ---- symbols

TEST(SymbolTest, EverySymbolNamedInTheSourcesHasAnImage)
{
    // Finds names written as a literal directly inside QuelboIcon(...), with the name as the first
    // capture. A name passed through a variable is not seen.
    const QRegularExpression use(QStringLiteral("QuelboIcon\\(\"([^\"]+)\"\\)"));
    QSet<QString> used;
    for (const char *root : {"apps", "libs"}) {
        QDirIterator it(QStringLiteral(QUELBO_SOURCE_DIR) + "/" + root, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            auto matches = use.globalMatch(QString::fromUtf8(file.readAll()));
            while (matches.hasNext())
                used.insert(matches.next().captured(1));
        }
    }
    // A scan that found nothing would let the loop below pass without checking anything.
    EXPECT_TRUE(used.contains("folder")) << "the reveal button's symbol is found by the scan";
    for (const QString &symbol : used)
        EXPECT_TRUE(QuelboIcons::imageName(symbol).has_value()) << "no image for " << symbol.toStdString();
    // This half goes the other way: it starts from the known symbols and looks for the .svg in the
    // build tree, which catches an entry whose file was not put there.
    const QString icons = QStringLiteral(QUELBO_BINARY_DIR) + "/share/quelbo/icons/";
    for (const QString &symbol : QuelboIcons::knownSymbols())
        EXPECT_TRUE(QFile::exists(icons + *QuelboIcons::imageName(symbol) + ".svg")) << symbol.toStdString();
}

TEST(SymbolTest, RenderedInTheWantedColour)
{
    // Names the resource folder in the build tree and has to come before the first render. The
    // variable stays set for the rest of the process.
    qputenv("QUELBO_RESOURCES", QByteArray(QUELBO_BINARY_DIR) + "/share/quelbo");
    const QImage image = QuelboIcons::render("xmark", Qt::red, 48);
    ASSERT_FALSE(image.isNull());
    // The cross passes through the centre; the corners stay clear.
    EXPECT_EQ(image.pixelColor(24, 24).red(), 255);
    EXPECT_EQ(image.pixelColor(24, 24).green(), 0);
    EXPECT_EQ(image.pixelColor(1, 47).alpha(), 0);
    // An unknown name gives a null image, which callers can test for.
    EXPECT_TRUE(QuelboIcons::render("no.such.symbol", Qt::red, 48).isNull());
}

// A status dot is solid: its centre is painted, while the outline circle
// of the same image leaves the centre clear.
TEST(SymbolTest, TheFilledCircleIsSolid)
{
    qputenv("QUELBO_RESOURCES", QByteArray(QUELBO_BINARY_DIR) + "/share/quelbo");
    const QImage filled = QuelboIcons::render("circle.fill", Qt::green, 32);
    const QImage outline = QuelboIcons::render("circle", Qt::green, 32);
    ASSERT_FALSE(filled.isNull());
    ASSERT_FALSE(outline.isNull());
    // Pixel (16, 16) is the middle of a 32 pixel image. Alpha 255 there against 0 tells the dot
    // from the ring, and the clear corner rules out a filled square.
    EXPECT_EQ(filled.pixelColor(16, 16).alpha(), 255);
    EXPECT_EQ(filled.pixelColor(16, 16).green(), 255);
    EXPECT_EQ(outline.pixelColor(16, 16).alpha(), 0);
    EXPECT_EQ(filled.pixelColor(0, 0).alpha(), 0);
}

// A symbol drawn once is kept: asking again in another colour, size or
// weight draws that one, not the kept image.
TEST(SymbolTest, EachColourSizeAndWeightIsItsOwnDrawing)
{
    qputenv("QUELBO_RESOURCES", QByteArray(QUELBO_BINARY_DIR) + "/share/quelbo");
    struct Case {
        QColor colour;
        int pixels;
        bool semibold;
    };
    // The order is part of the test. The second and third rows change colour and size one at a
    // time, the fourth repeats the first and must get red at 48 pixels again, and the last differs
    // from the fourth in weight alone. That one needs a regular drawing of its size before it to
    // be measured against.
    const Case cases[] = {{Qt::red, 48, false}, {Qt::blue, 48, false}, {Qt::red, 32, false}, {Qt::red, 48, false}, {Qt::red, 48, true}};
    qsizetype regularCoverage = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.colour.name().toStdString() + " " + std::to_string(c.pixels) + (c.semibold ? " semibold" : ""));
        const QImage image = QuelboIcons::render("xmark", c.colour, c.pixels, c.semibold);
        ASSERT_EQ(image.size(), QSize(c.pixels, c.pixels));
        const QColor centre = image.pixelColor(c.pixels / 2, c.pixels / 2);
        // rgb() comes out opaque on both sides, so this compares the colour and leaves
        // transparency out.
        EXPECT_EQ(centre.rgb(), c.colour.rgb());
        qsizetype covered = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                covered += image.pixelColor(x, y).alpha() > 128;
        // The 32 pixel drawing is kept out, since a smaller image covers fewer pixels at the same
        // weight.
        if (c.pixels == 48 && !c.semibold)
            regularCoverage = covered;
        if (c.semibold) {
            EXPECT_GT(covered, regularCoverage) << "the heavier stroke covers more";
        }
    }
}

class IconTileTest : public ThemeTest {};

TEST_F(IconTileTest, ActiveHoveredAndIdleFaces)
{
    qputenv("QUELBO_RESOURCES", QByteArray(QUELBO_BINARY_DIR) + "/share/quelbo");
    QuelboThemeManager manager; // midnight
    const QuelboPalette palette = manager.palette();

    // Active and hovered at once: active wins and the scale stays at 1.0, while hovering alone
    // gives 1.04 further down. The manager is passed by pointer and declared first, so it outlives
    // the tiles.
    QuelboIconTile both(&manager, QuelboIcon("chevron.up"), true, true, 40);
    EXPECT_EQ(both.targetScale(), 1.0) << "an active glyph is not scaled up";
    const QImage active = both.grab().toImage();
    // The gold dot sits over the bottom-trailing corner.
    const QColor dot = active.pixelColor(int(40 - 2 * active.devicePixelRatio()), int(40 - 2 * active.devicePixelRatio()));
    EXPECT_NEAR(dot.red(), palette.gold.red(), 12);
    EXPECT_NEAR(dot.green(), palette.gold.green(), 12);
    // The gradient starts at the accent.
    const QColor start = active.pixelColor(8, 8);
    // At (8, 8) the gradient has already moved on a little, hence a wider margin than for the dot
    // and a look at one channel alone.
    EXPECT_NEAR(start.blue(), palette.blue.blue(), 20);

    QuelboIconTile idle(&manager, QuelboIcon("chevron.up"), false, false, 40);
    EXPECT_EQ(idle.targetScale(), 1.0);
    const QImage idleImage = idle.grab().toImage();
    // The corner that carries the dot on an active tile has to be nearly clear here; a limit of 40
    // out of 255 still lets a faint edge through.
    EXPECT_LT(idleImage.pixelColor(39, 39).alpha(), 40) << "no dot when not active";
    idle.setHovered(true);
    EXPECT_DOUBLE_EQ(idle.targetScale(), 1.04);
    const QColor hovered = idle.grab().toImage().pixelColor(8, 8);
    EXPECT_GT(hovered.blue(), hovered.red()) << "the hovered face is tinted with the accent";
}

// ---- location view

TEST(CompactLocationTest, DisplayTexts)
{
    // Handed in as an argument, so the results do not depend on the account that runs the tests.
    const QString home = "/Users/ann";
    // A base or home folder has to match whole path components: demo2 is not inside demo, nor
    // annex inside the home folder. The base is tried before the home folder, so the first row
    // gives src/main.py and not a path with ~. The path is tidied before the home folder is
    // replaced, or the row with .. would begin with ~. In web addresses the port and fragment go,
    // and the middle segments and the query shrink to an ellipsis, while a/b stays whole.
    const struct {
        const char *value;
        std::optional<QString> base;
        QString shown;
    } cases[] = {
        {"/Users/ann/Projects/demo/src/main.py", "/Users/ann/Projects/demo", "src/main.py"},
        {"/Users/ann/Projects/demo/src/main.py", "/Users/ann/Projects/demo/", "src/main.py"},
        {"/Users/ann/Projects/demo", "/Users/ann/Projects/demo", "."},
        {"/Users/ann/Projects/demo2", "/Users/ann/Projects/demo", "~/Projects/demo2"},
        {"/Users/ann", std::nullopt, "~"},
        {"/Users/ann/Documents/a.py", std::nullopt, "~/Documents/a.py"},
        {"/Users/annex/a.py", std::nullopt, "/Users/annex/a.py"},
        {"/tmp/x", std::nullopt, "/tmp/x"},
        {"/Users/ann/../bob/x", std::nullopt, "/Users/bob/x"},
        {"https://example.com/a/b/c.html?q=1#top", std::nullopt, QString::fromUtf8("https://example.com/\xE2\x80\xA6/c.html?\xE2\x80\xA6")},
        {"https://example.com:8443/a/b", std::nullopt, "https://example.com/a/b"},
        {"mailto:ann@example.com", std::nullopt, "mailto:ann@example.com"},
        {"not a url", std::nullopt, "not a url"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboCompactLocationView::displayText(c.value, c.base, home), c.shown) << c.value;
}

TEST(CompactLocationTest, MenuCopyAndReveal)
{
    QuelboCompactLocationView path("/srv/data/report.csv", std::nullopt, Qt::gray, true);
    EXPECT_EQ(path.label()->toolTip(), "/srv/data/report.csv");
    // Asserted because first(), on the next line, needs a list that is not empty.
    ASSERT_EQ(path.label()->actions().size(), 1);
    EXPECT_EQ(path.label()->actions().first()->text(), "Copy Full Path");
    ASSERT_TRUE(path.hasRevealButton());
    EXPECT_EQ(path.revealButton()->text(), "Reveal");
    EXPECT_EQ(path.revealButton()->toolTip(), "Show in File Manager");
    // Revealing leads to the folder that holds the file, not to the file itself.
    EXPECT_EQ(QuelboCompactLocationView::revealFolderUrl("/srv/data/report.csv"), QUrl::fromLocalFile("/srv/data"));
    path.label()->actions().first()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "/srv/data/report.csv");

    // The last argument asks for the reveal button here as well, so its absence comes from the
    // value being a web address.
    QuelboCompactLocationView web("https://example.com/a/b/c", std::nullopt, Qt::gray, true);
    EXPECT_FALSE(web.hasRevealButton()) << "an address never gets the reveal button";
    EXPECT_EQ(web.label()->actions().first()->text(), "Copy Full URL");
    web.label()->actions().first()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "https://example.com/a/b/c") << "the full text, not the shortened one";

    // A local path again, now with the last argument false, which alone is enough to leave the
    // button out.
    QuelboCompactLocationView quiet("/srv/x", std::nullopt, Qt::gray, false);
    EXPECT_FALSE(quiet.hasRevealButton());
}

} // namespace

#include "ThemeAndViewsTest.moc"
