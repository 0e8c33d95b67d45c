// The Learn panel over a real workspace model, the shipped examples folder
// and a real settings file, used through its list with the pointer and the
// keyboard.
#include "tests/apps/quelbo/workspace/panels/PanelsFixture.h"

#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/learn/QuelboLearnItemsModel.h"
#include "apps/quelbo/learn/views/QuelboLearnDelegates.h"
#include "apps/quelbo/learn/views/QuelboLearnPanel.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"

#include <QJsonArray>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

using Kind = QuelboLearnItem::Kind;

// Adds to the panels fixture the means to find rows in the panel's item model and to send mouse
// and key events to its list. Rows are found by title or by kind, and the numbers returned hold
// only until rows are inserted, removed or moved, so the tests look them up again after such a
// step.
class LearnPanelTest : public PanelsTest {
protected:
    // Gives a reference into the panel's item model, so read what is needed at once and do not
    // hold it across a change of the rows.
    static const QuelboLearnItem &item(QuelboLearnPanel &panel, int row) { return panel.items().rowAt(row); }
    // A missing title records a failure and yields -1. EXPECT is used because the ASSERT macros
    // need a function that returns void.
    static int row(QuelboLearnPanel &panel, const QString &title)
    {
        const std::optional<int> found = panel.items().rowTitled(title);
        EXPECT_TRUE(found) << title.toStdString();
        return found.value_or(-1);
    }
    // Walks the model from top to bottom, so the result is ascending: for lessons, at(2) is the
    // third lesson as shown in the list.
    static QList<int> rowsOf(QuelboLearnPanel &panel, Kind kind)
    {
        QList<int> rows;
        for (int r = 0; r < panel.items().rowCount(); ++r)
            if (item(panel, r).kind == kind)
                rows.append(r);
        return rows;
    }
    // Reads the text offered to assistive tools. It carries state such as "1/6" or "Mark
    // incomplete", which lets a test check what a row says without looking at its painting.
    static QString accessible(QuelboLearnPanel &panel, int r)
    {
        return panel.items().index(r).data(Qt::AccessibleTextRole).toString();
    }
    static void click(QuelboLearnPanel &panel, int r)
    {
        QuelboThemedListView *list = panel.list();
        // Scrolling comes first because visualRect() is in viewport coordinates: for a row out of
        // view its centre would lie outside the viewport and the click would miss.
        list->scrollTo(panel.items().index(r));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(panel.items().index(r)).center());
    }
    // Asks the delegate for the button rectangles, laid out in the row's current rectangle, and
    // clicks the centre of the one wanted. Buttons count from 0, so in a row reading "Continue,
    // Mark complete" the mark is button 1.
    static void clickButton(QuelboLearnPanel &panel, int r, int button)
    {
        QuelboThemedListView *list = panel.list();
        list->scrollTo(panel.items().index(r));
        const auto buttons = panel.buttonsDelegate()->buttons(item(panel, r), list->visualRect(panel.items().index(r)));
        // On failure this leaves the helper, not the test that called it; the test goes on without
        // the click having been made.
        ASSERT_LT(button, buttons.size());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, buttons.at(button).rect.center());
    }
    static void key(QuelboLearnPanel &panel, Qt::Key key) { QTest::keyClick(panel.list(), key); }
    // Builds the URL that the tests compare with the selected editor tab. The examples folder has
    // to be known by then, since its URL is dereferenced here.
    QUrl lesson(const QString &fileName) const
    {
        return QUrl::fromLocalFile(QuelboAppFolders::examplesFolderURL->toLocalFile() + u'/' + fileName);
    }
};

} // namespace

// The steps build on each other: the first lesson is marked, the third is opened and marked, and
// the stored array grows from one name to two. A change to an early step therefore alters what the
// later checks expect.
TEST_F(LearnPanelTest, AFreshInstallationShowsTheCourseAndMarksLessonsComplete)
{
    auto model = makeListedModel();
    QuelboLearnPanel panel(quelboLearnPanelModels(model));
    panel.resize(280, 600);
    panel.show();
    // Clicks are aimed by row geometry, so the window has to be on screen and laid out before the
    // first one.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    ASSERT_EQ(panel.courses().size(), 1);
    ASSERT_EQ(panel.courses().first().lessons.size(), 6);
    QList<int> lessons = rowsOf(panel, Kind::lesson);
    ASSERT_EQ(lessons.size(), 6);
    // With no file selected in the editor, the course falls back to its first lesson, and that is
    // the lesson the buttons row acts on.
    EXPECT_TRUE(item(panel, lessons.first()).isCurrent) << "with no lesson open the first one is current";
    EXPECT_FALSE(item(panel, lessons.first()).isComplete);
    EXPECT_EQ(accessible(panel, lessons.at(2)), QStringLiteral("Loops, 0 percent complete"));
    EXPECT_EQ(panel.items().index(lessons.at(2)).data(Qt::ToolTipRole).toString(), QStringLiteral("Open L03_Loops.py"));
    EXPECT_EQ(accessible(panel, row(panel, QStringLiteral("Python Basics"))), QStringLiteral("Python Basics, 0/6"));
    EXPECT_EQ(panel.list()->accessibleName(), QStringLiteral("Learn"));

    // "Mark complete" under the lessons changes only the rows that show it.
    QSignalSpy resets(&panel.items(), &QAbstractItemModel::modelReset);
    // Both spies are made after the panel is filled, so rows added while it was being built do not
    // count.
    QSignalSpy inserts(&panel.items(), &QAbstractItemModel::rowsInserted);
    const QList<int> actions = rowsOf(panel, Kind::lessonActions);
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(accessible(panel, actions.first()), QStringLiteral("Continue, Mark complete"));
    clickButton(panel, actions.first(), 1);
    EXPECT_EQ(defaults.value(QStringLiteral("Quelbo.Learn.CompletedLessons")).toArray(), QJsonArray({"L01_Output_and_Variables.py"}));
    EXPECT_TRUE(item(panel, lessons.first()).isComplete);
    // The row number taken before the click still serves, because marking changes the data of
    // existing rows and inserts none.
    EXPECT_EQ(accessible(panel, actions.first()), QStringLiteral("Continue, Mark incomplete"));
    EXPECT_EQ(accessible(panel, row(panel, QStringLiteral("Python Basics"))), QStringLiteral("Python Basics, 1/6"));
    // A model reset would make the view drop its current row, so keyboard users would lose their
    // place with each mark.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserts.count(), 0);

    // Clicking "Loops" opens it in the editor; it becomes the current lesson.
    click(panel, lessons.at(2));
    // Polls while events are processed, since the file need not be open yet when the click
    // returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == lesson(QStringLiteral("L03_Loops.py")); }));
    // The user's own copy opens for editing, though it lies outside the project.
    EXPECT_FALSE(workspaceParts(*model).documentState.readOnlyReason(lesson(QStringLiteral("L03_Loops.py"))).has_value());
    EXPECT_TRUE(workspaceParts(*model).documentState.acceptsEdits(lesson(QStringLiteral("L03_Loops.py"))));
    // Its buttons move under it, so the rows after the first lesson shift.
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(panel, row(panel, QStringLiteral("Loops"))).isCurrent; }));
    // The earlier numbers are stale. The buttons row has left its place under the first lesson and
    // now stands under "Loops", which has moved up by one as a result.
    lessons = rowsOf(panel, Kind::lesson);
    EXPECT_EQ(rowsOf(panel, Kind::lessonActions), QList<int>{lessons.at(2) + 1});
    EXPECT_FALSE(item(panel, lessons.first()).isCurrent);

    // Space on the current lesson marks it; the list stays on it.
    panel.list()->setFocus();
    panel.list()->setCurrentRow(lessons.at(2));
    // Space acts on the list's current row, here the same lesson that is open in the editor, and
    // does what button 1 of the buttons row does.
    key(panel, Qt::Key_Space);
    EXPECT_EQ(defaults.value(QStringLiteral("Quelbo.Learn.CompletedLessons")).toArray(),
              QJsonArray({"L01_Output_and_Variables.py", "L03_Loops.py"}));
    // The row number is unchanged because marking a lesson moves nothing, unlike opening one.
    EXPECT_EQ(panel.list()->currentRow(), lessons.at(2));
    EXPECT_EQ(resets.count(), 0);

    // A new panel (another window, a later launch) reads the marks back.
    QuelboLearnPanel again(quelboLearnPanelModels(model));
    again.show();
    // The identifiers are the lesson file names, the same strings as in the stored array.
    EXPECT_EQ(again.completedLessonIDs(), (QSet<QString>{"L01_Output_and_Variables.py", "L03_Loops.py"}));
}

// Button 0 is pressed twice with different results: while L01 is incomplete it opens L01, and once
// L01 is marked it opens L02, the next lesson not yet complete.
TEST_F(LearnPanelTest, ContinueAfterMarkingALessonCompleteOpensTheNextOne)
{
    auto model = makeListedModel();
    QuelboLearnPanel panel(quelboLearnPanelModels(model));
    panel.resize(280, 600);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QList<int> actions = rowsOf(panel, Kind::lessonActions);
    ASSERT_EQ(actions.size(), 1);

    // Not yet complete: Continue opens the current lesson.
    clickButton(panel, actions.first(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == lesson(QStringLiteral("L01_Output_and_Variables.py")); }));

    // The same buttons row is used again: L01 was already the current lesson, so opening it did
    // not move the buttons.
    clickButton(panel, actions.first(), 1);
    // The buttons row carries the completion of its lesson. The test stops here if the mark did
    // not take, because the next Continue would then rightly stay on L01.
    ASSERT_TRUE(item(panel, actions.first()).isComplete);
    clickButton(panel, actions.first(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == lesson(QStringLiteral("L02_Conditions.py")); }))
        << "Continue stayed on the lesson just completed";
}

TEST_F(LearnPanelTest, SectionsOpenFromTheKeyboardAndGuideButtonsActOnTheWindow)
{
    auto model = makeListedModel();
    QuelboLearnPanel panel(quelboLearnPanelModels(model));
    panel.resize(280, 500);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QuelboThemedListView *list = panel.list();
    list->setFocus();

    // Collapsed at first, with their counts.
    const int guides = row(panel, QStringLiteral("Using Quelbo"));
    EXPECT_EQ(accessible(panel, guides), QStringLiteral("Using Quelbo, 7 guides"));
    EXPECT_EQ(rowsOf(panel, Kind::lesson).size(), 6);
    // The number of examples is taken from the panel and not fixed, so a script added to the
    // shipped folder does not break the test. The counts of lessons and guides are fixed at 6 and
    // 7.
    const qsizetype examples = panel.examples().size();
    EXPECT_GT(examples, 0);
    const int examplesRow = row(panel, QStringLiteral("Example Scripts"));
    EXPECT_EQ(accessible(panel, examplesRow), QStringLiteral("Example Scripts, %1 examples").arg(examples));
    for (const auto &example : panel.examples())
        EXPECT_FALSE(example.fileName.startsWith(QLatin1String("L0"))) << "lessons are not examples";

    // End goes to the last section, Return opens it; its rows come in below.
    key(panel, Qt::Key_Down);
    key(panel, Qt::Key_End);
    EXPECT_EQ(list->currentRow(), examplesRow);
    key(panel, Qt::Key_Return);
    EXPECT_EQ(rowsOf(panel, Kind::example).size(), examples);
    // The header keeps its row number because its examples are inserted below it.
    EXPECT_EQ(list->currentRow(), examplesRow);
    key(panel, Qt::Key_Down);
    EXPECT_EQ(item(panel, list->currentRow()).kind, Kind::example) << "the arrows pass over help text";

    // Home, then the arrows to "Using Quelbo"; Return opens it and a guide.
    key(panel, Qt::Key_Home);
    EXPECT_EQ(list->currentRow(), 0);
    // The number in guides is still right although another section has been opened, since "Example
    // Scripts" comes last and grew below it.
    list->setCurrentRow(guides);
    key(panel, Qt::Key_Return);
    // Looked up only now because opening the section is what brings in the guide rows. The same
    // holds for "Open Run Output", which appears once its guide is expanded.
    const int run = row(panel, QStringLiteral("Run a Python File"));
    list->setCurrentRow(run);
    key(panel, Qt::Key_Space);
    EXPECT_TRUE(item(panel, run).expanded);
    const int runOutput = row(panel, QStringLiteral("Open Run Output"));
    EXPECT_EQ(item(panel, runOutput).kind, Kind::guideAction);
    EXPECT_FALSE(rowsOf(panel, Kind::guideStep).isEmpty());
    clickButton(panel, runOutput, 0);
    // The button acts on the shared workspace model, so its effect is read from the layout state
    // and not from the panel.
    EXPECT_EQ(workspaceParts(*model).layoutModel.state().resultsSurface, QuelboResultsSurface::run);

    // Opening a second guide leaves the first open and the list in place.
    const int scrolled = list->verticalScrollBar()->value();
    QSignalSpy resets(&panel.items(), &QAbstractItemModel::modelReset);
    list->setCurrentRow(row(panel, QStringLiteral("Use the Python Console")));
    // Taken after the row is selected, because selecting may scroll to bring it into view. Any
    // difference found after Return is then due to the opening alone.
    const int before = list->verticalScrollBar()->value();
    key(panel, Qt::Key_Return);
    EXPECT_EQ(list->verticalScrollBar()->value(), before);
    // The guide selected lies further down, so the list may have moved forward but not back.
    EXPECT_GE(before, scrolled);
    EXPECT_TRUE(panel.items().rowTitled(QStringLiteral("Open Run Output"))) << "an expanded guide stays expanded";
    list->setCurrentRow(row(panel, QStringLiteral("Open Python Console")));
    key(panel, Qt::Key_Return);
    // The surface was set to run earlier in this test, so finding console here shows that Return
    // on the action row did its work.
    EXPECT_EQ(workspaceParts(*model).layoutModel.state().resultsSurface, QuelboResultsSurface::console);
    EXPECT_EQ(resets.count(), 0);

    // Collapsing the course hides its rows; the examples stay.
    list->setCurrentRow(row(panel, QStringLiteral("Python Basics")));
    // Return toggles a section: the course was open from the start, so the same key that opened
    // the others closes it.
    key(panel, Qt::Key_Return);
    EXPECT_TRUE(rowsOf(panel, Kind::lesson).isEmpty());
    EXPECT_EQ(rowsOf(panel, Kind::example).size(), examples);
}

// A guide's title wraps onto a second line in the default column and is
// elided only when the panel is narrower than its longest word allows.
TEST(LearnTitleLines, WrapBeforeEliding)
{
    // The widths are measured from the font, so the cases hold whichever font is present. The same
    // metrics go to titleLines(), which must measure as the test does.
    const QFontMetricsF metrics(QuelboStyle::font(QuelboTextSize::caption, QFont::DemiBold));
    const QString title = QStringLiteral("Create or Open a Project");
    const qreal whole = metrics.horizontalAdvance(title);
    const qreal firstWords = metrics.horizontalAdvance(QStringLiteral("Create or Open"));
    const qreal firstWord = metrics.horizontalAdvance(QStringLiteral("Create"));
    // Suppose the title measures 150, "Create or Open" 90 and "Create" 40. Width 150 still takes
    // one line, 91 breaks after "Open", 40 puts "Create" first and elides the rest on line two,
    // and 39 gives one elided line. No case has more than two lines.
    const struct {
        qreal width;
        QStringList lines;
    } cases[] = {
        {whole + 1, {title}},
        {whole, {title}},
        {firstWords + 1, {QStringLiteral("Create or Open"), QStringLiteral("a Project")}},
        {firstWord, {QStringLiteral("Create"), metrics.elidedText(QStringLiteral("or Open a Project"), Qt::ElideRight, firstWord)}},
        {firstWord - 1, {metrics.elidedText(title, Qt::ElideRight, firstWord - 1)}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboLearnDelegate::titleLines(title, metrics, c.width), c.lines) << c.width;
    // The row height has to grow with the number of lines, or a wrapped title would be cut off.
    EXPECT_GT(QuelboLearnDelegate::disclosureHeight(2), QuelboLearnDelegate::disclosureHeight(1));
}

// In the default side column every guide's title shows whole and the open
// lesson's buttons stand right under it.
TEST_F(LearnPanelTest, TitlesAndLessonButtonsFitTheDefaultColumn)
{
    auto model = makeListedModel();
    QuelboLearnPanel panel(quelboLearnPanelModels(model));
    panel.resize(216, 420);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QList<int> lessons = rowsOf(panel, Kind::lesson);
    const QList<int> actions = rowsOf(panel, Kind::lessonActions);
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions.first(), lessons.first() + 1) << "the buttons follow the current lesson";
    const QRect buttons = panel.list()->visualRect(panel.items().index(actions.first()));
    // Both rectangles are in viewport coordinates, and contains() asks for the whole row, so
    // buttons cut off at the lower edge fail too.
    EXPECT_TRUE(panel.list()->viewport()->rect().contains(buttons)) << "Continue and Mark complete in view without scrolling";

    // The guide rows are collected after this call, since a collapsed section has none to measure.
    panel.setUsingQuelboExpanded(true);
    const QList<int> guides = rowsOf(panel, Kind::guide);
    ASSERT_FALSE(guides.isEmpty());
    // Starts from the viewport because a frame or scroll bar can make it narrower than the panel,
    // then takes 16 from each side: a viewport of 216 leaves 184.
    const int width = panel.list()->viewport()->width() - 2 * 16;
    for (const int r : guides) {
        const QStringList lines = QuelboLearnDelegate::disclosureTitle(item(panel, r), width);
        // Joining the lines with spaces gives back the title only if none was shortened, since
        // eliding replaces text with an ellipsis.
        EXPECT_EQ(lines.join(u' '), item(panel, r).title) << "no guide title is elided at the default width";
        // A lower bound: the row may be taller than its title lines need, but not shorter.
        EXPECT_GE(panel.list()->visualRect(panel.items().index(r)).height(), QuelboLearnDelegate::disclosureHeight(int(lines.size())));
    }
}
