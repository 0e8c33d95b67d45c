/*
 * Checks how settings sections are named, ordered and routed, and how open settings windows turn a
 * section into a sidebar row and a pane. The first test covers the plain lookup tables; the others
 * build windows on a registry of pane factories and drive them by request, by direct selection or
 * through the sidebar. The fixture's factories make simple labels and count their calls, which
 * shows when a pane is reused and when it is built again. The last tests send Escape to a shown
 * window and switch themes while it is open.
 */
#include "apps/quelbo/preferences/QuelboSettingsPanes.h"
#include "apps/quelbo/preferences/QuelboSettingsSection.h"
#include "apps/quelbo/preferences/QuelboSettingsWindow.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/TempHome.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QListWidget>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using S = QuelboSettingsSection;

TEST(SettingsSections, RawValuesTitlesAndRouting)
{
    // The shown column is the section whose pane stands in for this one: shortcuts and files have
    // titles of their own but both lead to the editor section. Raw values are case-sensitive, so
    // "General" is as unknown as the empty string.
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
        // An unknown raw value has no section whose name, title or target could be looked up.
        if (!section)
            continue;
        EXPECT_EQ(QuelboSettingsSections::rawValue(*section), QString::fromLatin1(c.raw));
        EXPECT_EQ(QuelboSettingsSections::title(*section), QString::fromUtf8(c.title));
        EXPECT_EQ(QuelboSettingsSections::shownFor(*section), c.shown) << c.raw;
    }
    // This order fixes the row numbers used by the window tests below: editor is row 2, workspace
    // 3, helper 5, mcp 6 and support 8. Moving a section means changing those too.
    EXPECT_EQ(QuelboSettingsSections::sidebar(),
              (QList<S>{S::general, S::appearance, S::editor, S::workspace, S::aiProviders, S::helper, S::mcp,
                        S::versionControl, S::support}));
}

// Each pane is a label naming its section and counts how often it was built.
class SettingsWindowTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        // The standard store is shared between tests, so it is loaded again before a window reads
        // it.
        QuelboSettingsStore::standard().reload();
        for (S section : QuelboSettingsSections::sidebar())
            panes.registerPane(section, [this, section](QWidget *parent) {
                // QHash inserts a zero for a section not seen before, so the first build counts as
                // 1.
                ++built[section];
                return new QLabel(QuelboSettingsSections::rawValue(section), parent);
            });
    }
    // Gives an empty string both when there is no pane and when the pane is not a label.
    static QString shownText(const QuelboSettingsWindow &window)
    {
        auto *label = qobject_cast<QLabel *>(window.currentPane());
        return label ? label->text() : QString();
    }
    // The windows are given a pointer to this registry, so it lives in the fixture and outlasts
    // the windows in the test bodies.
    QuelboSettingsPanes panes;
    QHash<S, int> built;
};

TEST_F(SettingsWindowTest, RequestsRouteEveryOpenWindowAndIgnoreUnknownSections)
{
    QuelboSettingsWindow window(&QuelboSettingsStore::standard(), &panes);
    // A second window is needed to show that the static request reaches more than one.
    QuelboSettingsWindow second(&QuelboSettingsStore::standard(), &panes);
    EXPECT_EQ(window.selectedSection(), S::general);
    EXPECT_EQ(shownText(window), "general");
    EXPECT_EQ(window.windowTitle(), "Settings");
    EXPECT_EQ(window.size(), QSize(700, 600));
    EXPECT_LT(window.minimumSizeHint().width(), window.maximumWidth()) << "the window can be resized";

    // The rows run in order on the same windows and build on each other. "feedback" and "General"
    // are unknown, so they must leave the support section from the row before them, at sidebar row
    // 8.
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
    // QPointer turns null when its widget is deleted, so a rebuilt pane cannot pass for the first
    // one by landing at the same address.
    const QPointer<QWidget> firstHelperPane = window.currentPane();
    window.selectSection(S::helper);
    EXPECT_EQ(window.currentPane(), firstHelperPane.data()) << "selecting the shown section keeps its pane";
    EXPECT_EQ(built[S::helper], 1);

    window.sidebar()->setCurrentRow(0); // a click on "General"
    EXPECT_EQ(window.selectedSection(), S::general);
    // The helper pane was left for General, so this selection has to call the factory a second
    // time, unlike the repeated selection above.
    window.selectSection(S::helper);
    EXPECT_EQ(built[S::helper], 2) << "coming back starts the pane (and its model) afresh";
}

TEST_F(SettingsWindowTest, SectionWithoutPaneShowsAnEmptyPage)
{
    // The registry is empty: the selection and the sidebar row still move, and only the pane stays
    // null.
    QuelboSettingsPanes none;
    QuelboSettingsWindow window(&QuelboSettingsStore::standard(), &none);
    window.selectSection(S::mcp);
    EXPECT_EQ(window.selectedSection(), S::mcp);
    EXPECT_EQ(window.currentPane(), nullptr);
    EXPECT_EQ(window.sidebar()->currentRow(), 6);
}

// With no pane on show, a null current pane cannot tell whether the requested section has been
// dealt with. A request also moves the sidebar row, which can itself select a section, so the
// factory count shows that the two together build one pane.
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

// A pane with a field and a drop-down list, as the real panes have.
QWidget *fieldAndListPane(QWidget *parent)
{
    auto *pane = new QWidget(parent);
    auto *column = new QVBoxLayout(pane);
    auto *field = new QLineEdit(pane);
    // The object names are what findChild uses to reach the widgets from the test.
    field->setObjectName(QStringLiteral("field"));
    auto *list = new QComboBox(pane);
    list->setObjectName(QStringLiteral("list"));
    list->addItems({QStringLiteral("Ace"), QStringLiteral("Vim")});
    column->addWidget(field);
    column->addWidget(list);
    return pane;
}

TEST_F(SettingsWindowTest, EscapeClosesTheWindowOnceAnOpenListHasClosed)
{
    QuelboSettingsPanes some;
    some.registerPane(S::general, fieldAndListPane);
    QuelboSettingsWindow window(&QuelboSettingsStore::standard(), &some);
    window.show();
    auto *field = window.currentPane()->findChild<QLineEdit *>(QStringLiteral("field"));
    auto *list = window.currentPane()->findChild<QComboBox *>(QStringLiteral("list"));
    ASSERT_TRUE(field && list);

    list->showPopup();
    // The popup may need a few turns of the event loop before it is visible.
    QTRY_VERIFY(list->view()->isVisible());
    // The key goes to the list's view, which is where keyboard input lands while the popup is
    // open.
    QTest::keyClick(list->view(), Qt::Key_Escape);
    EXPECT_FALSE(list->view()->isVisible());
    EXPECT_TRUE(window.isVisible()) << "the first Escape only closes the open list";

    field->setFocus();
    // Escape with Shift held is a different key combination and must leave the window open.
    QTest::keyClick(field, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(SettingsWindowTest, AnOpenWindowAndItsPaneFollowEveryThemeChange)
{
    QuelboThemeManager &themes = QuelboThemeManager::shared();
    const QuelboAppTheme before = themes.selectedTheme();
    // Puts the shared theme and the application palette back when the test ends, also when an
    // assertion returns early. The palette is set last, so the saved one stays whatever applying
    // the theme does to it.
    struct Restore {
        QuelboThemeManager &themes;
        QuelboAppTheme theme;
        QPalette appearance;
        ~Restore()
        {
            themes.applyTheme(theme);
            QApplication::setPalette(appearance);
        }
    } restore{themes, before, QApplication::palette()};
    // The application's dark appearance, as the launch sets it.
    QuelboThemeManager::applyDarkAppearance();

    QuelboSettingsWindow window(&QuelboSettingsStore::standard(), &panes);
    window.show();
    // The same pane pointer is checked after each theme, so the open pane itself has to take the
    // new colours; building a new one would not satisfy the test.
    QWidget *pane = window.currentPane();
    ASSERT_NE(pane, nullptr);
    for (QuelboAppTheme theme : QuelboAppThemes::allCases()) {
        themes.applyTheme(theme);
        const QuelboPalette expected = QuelboAppThemes::palette(theme);
        EXPECT_EQ(window.palette().color(QPalette::Window), expected.panel) << qPrintable(QuelboAppThemes::rawValue(theme));
        EXPECT_EQ(pane->palette().color(QPalette::Window), expected.panel) << qPrintable(QuelboAppThemes::rawValue(theme));
        EXPECT_EQ(window.palette().color(QPalette::Highlight), expected.blue);
    }
}

} // namespace
