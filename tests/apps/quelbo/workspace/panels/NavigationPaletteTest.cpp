// The navigation palette: its scoring and order, and the palette over a real model.
#include "PanelsFixture.h"

#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/panels/QuelboNavigationPalette.h"
#include "apps/quelbo/workspace/panels/QuelboWorkspacePanels.h"
#include "apps/quelbo/workspace/model/QuelboNavigationPaletteItem.h"
#include "apps/quelbo/workspace/panels/QuelboProjectSearch.h"

#include <QApplication>
#include <QLineEdit>
#include <QFile>
#include <QDir>
#include <QTimer>
#include <QSemaphore>

#include <limits>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

QuelboNavigationPaletteItem fileItem(const QString &relative)
{
    return QuelboNavigationPaletteItem::file(QUrl::fromLocalFile(QStringLiteral("/p/") + relative), QUrl::fromLocalFile(QStringLiteral("/p")));
}

// Keeps the order of the items, so one comparison of string lists checks both which rows are left
// and how they are sorted.
QStringList details(const QList<QuelboNavigationPaletteItem> &items)
{
    QStringList list;
    for (const auto &item : items)
        list << item.detail;
    return list;
}

// Adds nothing to the fixture but gives these tests their own suite name. The tests that need no
// model use plain TEST under another name, because GoogleTest doesn't allow TEST and TEST_F in the
// same suite.
class NavigationPaletteTest : public PanelsTest {};

} // namespace

TEST(NavigationPaletteScoreTest, Table)
{
    struct Case {
        QString relative;
        QString key;
        // No value means the key doesn't match at all, which differs from 0, the best score.
        std::optional<qint64> score;
    };
    // Lower is better, and the rows fit a few bands. A whole title gives 0. A title prefix gives 2
    // plus the characters left over: "main" in main.py is 2 + 3 = 5, in main_test.py 2 + 8 = 10. A
    // match inside the title gives 20 plus its position, so "main" at 2 in domain.py is 22. One
    // found only in the path starts at 60: "util" at 4 gives 64. Scattered letters in order, as
    // "mp", come last, while "ym" fails because its letters are in the wrong order.
    const QList<Case> cases{
        {"main.py", "main.py", 0},      {"main.py", "main", 5},        {"main.py", "in.p", 22},     {"main.py", "mp", 124},
        {"main_test.py", "main", 10},   {"domain.py", "main", 22},     {"main.py", "ym", std::nullopt},
        {"pkg/util/x.py", "util", 64}, {"caf\u00e9.py", "\u00e9.p", 23}, {"a.py", "a.py.", std::nullopt},
    };
    for (const Case &c : cases) {
        QuelboNavigationPaletteItem item = fileItem(c.relative);
        EXPECT_EQ(QuelboNavigationPaletteItem::matchScore(item, c.key), c.score) << c.relative.toStdString() << " / " << c.key.toStdString();
    }
}

TEST(NavigationPaletteScoreTest, OrderIsScoreThenDetailInTheFileBrowsersOrder)
{
    // The order is deliberately not the expected one: pkg10 stands before pkg2 and domain.py
    // before main.py, so a filter that merely kept the input order would fail.
    QList<QuelboNavigationPaletteItem> items{fileItem("domain.py"), fileItem("pkg10/util.py"), fileItem("main_test.py"),
                                             fileItem("pkg2/util.py"), fileItem("main.py")};
    // Fills in each item's detailRank and leaves the list in its order, which is why items[0] is
    // still domain.py further down.
    QuelboNavigationPaletteItem::rankDetails(items);
    // The upper-case query shows that case is ignored. The three scores are 5, 10 and 22, and the
    // two util.py rows drop out.
    EXPECT_EQ(details(QuelboNavigationPaletteItem::filtered(items, QStringLiteral("MAIN"))),
              (QStringList{"main.py", "main_test.py", "domain.py"}));
    // Both titles are util.py, so the scores tie and the detail decides. Numbers compare by value,
    // putting pkg2 before pkg10; a plain string comparison would reverse them.
    EXPECT_EQ(details(QuelboNavigationPaletteItem::filtered(items, QStringLiteral("util"))), (QStringList{"pkg2/util.py", "pkg10/util.py"}));
    // A query of nothing but white space counts as empty: every row stays, in the order given
    // rather than by rank.
    EXPECT_EQ(details(QuelboNavigationPaletteItem::filtered(items, QStringLiteral(" \n"))), details(items));
    // A file outside the root keeps its full path instead of getting one that climbs out with
    // "..".
    EXPECT_EQ(QuelboNavigationPaletteItem::relativePath(QUrl::fromLocalFile("/elsewhere/x.py"), QUrl::fromLocalFile("/p")),
              QStringLiteral("/elsewhere/x.py"));
    EXPECT_EQ(items[0].id(), QStringLiteral("/p/domain.py:0:0:domain.py"));

    // Rows that come in order rank alike, equal details sharing their rank.
    QList<QuelboNavigationPaletteItem> ordered{fileItem("a.py"), fileItem("a.py"), fileItem("pkg2/util.py"), fileItem("pkg10/util.py")};
    QuelboNavigationPaletteItem::rankDetails(ordered);
    QList<qint64> ranks;
    for (const auto &item : ordered)
        ranks << item.detailRank;
    // Ranks have no gaps: after two rows at 0 the next different detail gets 1, not 2.
    EXPECT_EQ(ranks, (QList<qint64>{0, 0, 1, 2}));
}

TEST_F(NavigationPaletteTest, GoToFileInAFiveThousandFileProjectOpensTheChosenFile)
{
    // A hundred files go in each folder, so module4242.py lies in package42.
    for (int i = 0; i < 5000; ++i)
        write(QStringLiteral("package%1/module%2.py").arg(i / 100).arg(i), "");
    auto model = makeListedModel();
    QWidget window;
    window.resize(900, 600);
    window.show();
    // The palette is built directly here, so the model has to be told of the mode separately. The
    // test later checks that choosing a file clears it again.
    workspaceParts(*model).navigationModel.setPaletteMode(QuelboNavigationPaletteMode::file);
    // The window owns the palette. It is declared after the model and so destroyed first, which
    // means the palette never outlives the model it works on.
    auto *palette = new QuelboNavigationPalette(navigationPaletteModels(model), QuelboNavigationPaletteMode::file, QuelboChromeColors::current(&window), &window);
    palette->show();
    // No event loop runs between show() and these checks, so they see the state before any file
    // has been counted.
    EXPECT_TRUE(palette->loading());
    EXPECT_EQ(palette->emptyMessage(), QStringLiteral("Indexing project files\u2026 0 files so far."));
    // Waits at least 5 ms a round, up to 2000 rounds, and stops as soon as loading ends. qWait
    // runs the event loop, which a plain sleep would not.
    for (int i = 0; i < 2000 && palette->loading(); ++i)
        QTest::qWait(5);
    ASSERT_FALSE(palette->loading());
    EXPECT_EQ(palette->items().size(), 5000);
    EXPECT_EQ(palette->filteredItems().size(), 5000);

    QTest::keyClicks(palette->field(), QStringLiteral("module4242"));
    ASSERT_FALSE(palette->filteredItems().isEmpty());
    EXPECT_EQ(palette->filteredItems().first().title, QStringLiteral("module4242.py"));
    EXPECT_EQ(palette->selectedIndex(), 0);
    // Down, then Up at the top, stay within the rows.
    QTest::keyClick(palette->field(), Qt::Key_Up);
    EXPECT_EQ(palette->selectedIndex(), 0);
    QTest::keyClick(palette->field(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(workspaceParts(*model).navigationModel.state().paletteMode);
    // Stops the test here if no file is selected, since the next line dereferences the optional.
    ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL());
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL()->fileName(), QStringLiteral("module4242.py"));
}

// Every file of a large project is searched, however many there are: the
// list is built and filtered while the window goes on answering, and the
// typed name opens a file the walk reaches last, with Return pressed before
// the filter has caught up.
TEST_F(NavigationPaletteTest, GoToFileSearchesEveryFileOfALargeProjectWhileTheWindowAnswers)
{
    constexpr int fileCount = 60000;
    for (int folder = 0; folder < fileCount / 1000; ++folder) {
        const QString dir = file(QStringLiteral("pkg%1").arg(folder, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(QDir().mkpath(dir));
        // Opening for writing creates the empty file, and the temporary QFile closes it at the end
        // of the statement. Numbers run on across folders, from mod0 to mod59999, so no title
        // occurs twice.
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(QFile(dir + QStringLiteral("/mod%1.py").arg(folder * 1000 + i)).open(QIODevice::WriteOnly));
    }
    write(QStringLiteral("zz/deep/farthest_module.py"), "");
    auto model = makeListedModel();
    QWidget window;
    window.resize(900, 600);
    window.show();
    int ticks = 0;
    QTimer heartbeat;
    // The timer fires only when this thread's event loop gets its turn, so the ticks measure
    // whether the window could still answer during the listing.
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
    heartbeat.start(1);
    workspaceParts(*model).navigationModel.setPaletteMode(QuelboNavigationPaletteMode::file);
    auto *palette = new QuelboNavigationPalette(navigationPaletteModels(model), QuelboNavigationPaletteMode::file, QuelboChromeColors::current(&window), &window);
    palette->show();
    ASSERT_TRUE(palette->loading());
    QTRY_VERIFY_WITH_TIMEOUT(!palette->loading(), 120000);
    EXPECT_GT(ticks, 1) << "the window's loop ran while the files were listed";
    EXPECT_EQ(palette->items().size(), fileCount + 1);

    QTest::keyClicks(palette->field(), QStringLiteral("farthest"));
    // Return follows the typing without a wait for the filter. The palette must therefore act on
    // the result for "farthest", not on whichever row was first before.
    QTest::keyClick(palette->field(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(workspaceParts(*model).editorTabs.selectedFileURL().has_value(), 60000);
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL()->fileName(), QStringLiteral("farthest_module.py"));
}

// While the file list is still being built the palette says so, with how
// far it has come, and never "No matches" for a file the walk has not
// reached; the file shows as soon as the walk reaches it, without retyping.
// The walk is staged: it hands on its first batch, then waits for the test.
TEST_F(NavigationPaletteTest, GoToFileWhileIndexingSaysHowFarAndAnswersWhenTheFileIsReached)
{
    QList<QUrl> first;
    for (int i = 0; i < 1500; ++i) {
        write(QStringLiteral("pkg%1/mod%2.py").arg(i / 100).arg(i), "");
        first.append(url(QStringLiteral("pkg%1/mod%2.py").arg(i / 100).arg(i)));
    }
    write(QStringLiteral("zz/deep/farthest_module.py"), "");
    const QList<QUrl> second{url(QStringLiteral("zz/deep/farthest_module.py"))};
    // Both start at zero, so the lister blocks at its first acquire until the test releases it.
    // This works only because the lister runs off the test's thread; on the same thread the
    // release could never be reached.
    QSemaphore walkGoesOn, walkEnded;
    const QuelboNavigationPalette::FileLister staged = [&](const QUrl &, const std::function<void(const QList<QUrl> &)> &found,
                                                           const std::function<bool()> &) {
        found(first);
        walkGoesOn.acquire();
        found(second);
        walkGoesOn.acquire();
        walkEnded.release();
        // The final result is the real, complete list, including the files already handed on in
        // batches.
        return QuelboProjectSearch::projectFiles(QUrl::fromLocalFile(projectPath), std::numeric_limits<qint64>::max());
    };
    auto model = makeListedModel();
    QWidget window;
    window.resize(900, 600);
    window.show();
    workspaceParts(*model).navigationModel.setPaletteMode(QuelboNavigationPaletteMode::file);
    auto *palette = new QuelboNavigationPalette(navigationPaletteModels(model), QuelboNavigationPaletteMode::file, QuelboChromeColors::current(&window), &window, staged);
    palette->show();
    QTRY_COMPARE(palette->indexedCount(), qint64(1500));
    EXPECT_TRUE(palette->loading());
    EXPECT_EQ(palette->countText(), QStringLiteral("Indexing\u2026 1,500 files"));
    QTest::keyClicks(palette->field(), QStringLiteral("farthest"));
    // Until the filter has finished, an empty list would say nothing about the query.
    QTRY_VERIFY(!palette->filtering());
    EXPECT_TRUE(palette->filteredItems().isEmpty());
    EXPECT_EQ(palette->emptyMessage(),
              QStringLiteral("No matches yet for \u201Cfarthest\u201D among the 1,500 files indexed so far. Still indexing\u2026"));

    // The walk reaches the file: it shows for the query already typed.
    walkGoesOn.release();
    QTRY_COMPARE(palette->filteredItems().size(), qsizetype(1));
    EXPECT_EQ(palette->filteredItems().first().title, QStringLiteral("farthest_module.py"));
    EXPECT_TRUE(palette->loading());
    EXPECT_EQ(palette->countText(), QStringLiteral("Indexing\u2026 1,501 files"));

    walkGoesOn.release();
    ASSERT_TRUE(walkEnded.tryAcquire(1, 10000));
    QTRY_VERIFY(!palette->loading());
    // The finished list replaces the batches rather than adding to them: 1501 items, not 3002.
    EXPECT_EQ(palette->items().size(), 1501);
    // Once indexing is over the text gives the number of matching rows, no longer the number of
    // files indexed.
    EXPECT_EQ(palette->countText(), QStringLiteral("1"));
    QTest::keyClick(palette->field(), Qt::Key_Return);
    QTRY_VERIFY(workspaceParts(*model).editorTabs.selectedFileURL().has_value());
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL()->fileName(), QStringLiteral("farthest_module.py"));
}

// The project's walk hands on what it finds in batches on the way, and
// those batches are, together, the sorted list it ends with.
TEST_F(NavigationPaletteTest, TheProjectWalkHandsOnEveryFileInBatchesOnTheWay)
{
    for (int i = 0; i < 5000; ++i)
        write(QStringLiteral("p%1/m%2.py").arg(i / 500).arg(i), "");
    QList<QList<QUrl>> batches;
    const QList<QUrl> all = QuelboProjectSearch::projectFilesAsFound(QUrl::fromLocalFile(projectPath),
                                                                     [&](const QList<QUrl> &batch) { batches.append(batch); });
    EXPECT_GE(batches.size(), 3);
    QSet<QUrl> handedOn;
    for (const auto &batch : std::as_const(batches)) {
        // A batch may run past its nominal size, here by at most 500, which is as many files as
        // one folder holds.
        EXPECT_LE(batch.size(), QuelboProjectSearch::foundBatchFiles + 500);
        for (const QUrl &file : batch)
            handedOn.insert(file);
    }
    EXPECT_EQ(all.size(), 5000);
    // The sets compare coverage alone; the order is checked on the returned list in the next step.
    EXPECT_EQ(handedOn, QSet<QUrl>(all.cbegin(), all.cend()));
    EXPECT_EQ(all, QuelboProjectSearch::projectFiles(QUrl::fromLocalFile(projectPath), std::numeric_limits<qint64>::max()));
}

TEST_F(NavigationPaletteTest, SymbolsComeFromTheOpenFileAndOpenAtTheirLine)
{
    write("app.py", "class App:\n    def run(self):\n        pass\n");
    auto model = makeListedModel();
    workspaceParts(*model).editorTabs.openFile(url("app.py"));
    QCoreApplication::processEvents();
    QWidget window;
    auto *palette = new QuelboNavigationPalette(navigationPaletteModels(model), QuelboNavigationPaletteMode::symbol, QuelboChromeColors::current(&window), &window);
    window.show();
    for (int i = 0; i < 1000 && palette->loading(); ++i)
        QTest::qWait(5);
    ASSERT_EQ(palette->items().size(), 2);
    palette->setQuery(QStringLiteral("zz"));
    EXPECT_TRUE(palette->filteredItems().isEmpty());
    EXPECT_EQ(palette->emptyMessage(), QStringLiteral("No matches for \u201Czz\u201D."));
    palette->openSelected(); // nothing listed: stays open
    palette->setQuery(QStringLiteral("run"));
    ASSERT_EQ(palette->filteredItems().size(), 1);
    EXPECT_EQ(palette->filteredItems().first().line, 2);
    // With a single row there is nowhere to move, so the selection stays at 0.
    palette->moveSelection(1);
    EXPECT_EQ(palette->selectedIndex(), 0);
}

// The highlight is the list's chosen row: Down and Page Down move it from
// the search field, and a letter more that keeps the order removes only the
// rows that stop matching, never rebuilding the list.
TEST_F(NavigationPaletteTest, TheHighlightIsTheListsChosenRowAndNarrowingRemovesRowsOnly)
{
    for (int i = 0; i < 30; ++i)
        write(QStringLiteral("m%1.py").arg(i, 2, 10, QLatin1Char('0')), "");
    auto model = makeListedModel();
    QWidget window;
    window.resize(900, 600);
    window.show();
    workspaceParts(*model).navigationModel.setPaletteMode(QuelboNavigationPaletteMode::file);
    auto *palette = new QuelboNavigationPalette(navigationPaletteModels(model), QuelboNavigationPaletteMode::file, QuelboChromeColors::current(&window), &window);
    palette->show();
    for (int i = 0; i < 2000 && palette->loading(); ++i)
        QTest::qWait(5);
    ASSERT_EQ(palette->filteredItems().size(), 30);
    QCoreApplication::processEvents();
    QuelboThemedListView *list = palette->list();
    EXPECT_EQ(list->accessibleName(), QStringLiteral("Go to File"));
    EXPECT_EQ(list->currentRow(), 0);
    QTest::keyClick(palette->field(), Qt::Key_Down);
    EXPECT_EQ(palette->selectedIndex(), 1);
    EXPECT_EQ(list->currentRow(), 1);
    QTest::keyClick(palette->field(), Qt::Key_PageDown);
    EXPECT_GT(palette->selectedIndex(), 2);
    EXPECT_EQ(list->currentRow(), palette->selectedIndex());
    // A widget has focus only in the active window, so the check is waived where the platform
    // didn't activate this one.
    EXPECT_TRUE(palette->field()->hasFocus() || !window.isActiveWindow());

    // Ten names, m10 to m19, start with "m1", while m01 and m21 hold its letters in order. Adding
    // 7 leaves m17 as the only name with all three in order.
    QTest::keyClicks(palette->field(), QStringLiteral("m1"));
    const int shown = int(palette->filteredItems().size());
    ASSERT_GT(shown, 1);
    // The watchers are set up after "m1" is typed, so they count only what the next letter causes.
    const auto reset = resets(list);
    QSignalSpy removed(list->model(), &QAbstractItemModel::rowsRemoved);
    QTest::keyClick(palette->field(), Qt::Key_7);
    ASSERT_LT(palette->filteredItems().size(), shown);
    ASSERT_EQ(palette->filteredItems().first().title, QStringLiteral("m17.py"));
    EXPECT_EQ(reset->count(), 0);
    EXPECT_GT(removed.count(), 0);
    EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("m17.py"));
    QTest::keyClick(palette->field(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL());
    EXPECT_EQ(*workspaceParts(*model).editorTabs.selectedFileURL(), url("m17.py"));
}

// Choosing the file already shown, or Escape, opens nothing that would take
// the keyboard: the control that had it before the palette gets it back, so
// the next keys are not lost.
TEST_F(NavigationPaletteTest, ThePaletteGivesTheKeyboardBackWhenNothingNewOpens)
{
    write("shown.py", "x = 1\n");
    write("other.py", "y = 2\n");
    auto model = makeListedModel();
    workspaceParts(*model).editorTabs.openFile(url("shown.py"));
    QWidget window;
    auto *editor = new QLineEdit(&window); // where the keys went before the palette
    window.resize(900, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    editor->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 5000));
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "the file already shown");
        workspaceParts(*model).navigationModel.setPaletteMode(QuelboNavigationPaletteMode::file);
        auto *palette = new QuelboNavigationPalette(navigationPaletteModels(model), QuelboNavigationPaletteMode::file, QuelboChromeColors::current(&window), &window);
        palette->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !palette->loading(); }, 20000));
        // Shows that the palette really took the keyboard; without this, finding the focus in the
        // editor afterwards would prove nothing.
        ASSERT_TRUE(palette->field()->hasFocus());
        if (escape) {
            QTest::keyClick(palette->field(), Qt::Key_Escape);
        } else {
            QTest::keyClicks(palette->field(), QStringLiteral("shown"));
            // Return must not be pressed before shown.py is the first row, or it could open
            // other.py and miss the case under test.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !palette->filteredItems().isEmpty() && palette->filteredItems().first().title == "shown.py"; }, 10000));
            QTest::keyClick(palette->field(), Qt::Key_Return);
        }
        // Checked before the delete, so the focus has to come back through the palette's own
        // closing and not through its destruction.
        EXPECT_TRUE(editor->hasFocus());
        delete palette;
        QTest::keyClicks(editor, QStringLiteral("k"));
    }
    // One "k" arrives in each of the two passes.
    EXPECT_EQ(editor->text(), QStringLiteral("kk"));
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), std::optional(url("shown.py")));
}
