// The local history view drawn from each state, and what its rows and
// buttons ask of their host.
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/vcs/views/QuelboGitWorkingTreeDiffView.h"
#include "apps/quelbo/vcs/views/QuelboLocalHistoryView.h"
#include "apps/quelbo/vcs/views/QuelboVcsStatusPanel.h"

#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QUrl fileURL = QUrl::fromLocalFile(QStringLiteral("/p/app/main.py"));
// The name shown to the user; the views are expected to print this text and not the URL's full
// path.
const QString path = QStringLiteral("app/main.py");

QuelboChromeColors dark()
{
    return QuelboChromeColors::fromPalette(QuelboAppThemes::palette(QuelboAppTheme::midnight));
}

// Times count from a fixed 10:20:30, so expected labels can be written out. Leaving out the
// content stands for a version whose text has not been read, which is different from an empty
// text.
QuelboLocalHistorySnapshot snapshot(const char *hash, int secondsAfter, std::optional<QString> content = std::nullopt)
{
    return {QString::fromLatin1(hash), QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)).addSecs(secondsAfter), content};
}

QuelboLocalHistoryListing listing(std::optional<QString> selected, bool withDiff)
{
    QuelboLocalHistoryListing l;
    l.fileURL = fileURL;
    l.path = path;
    // Newest first. The last two share a second, so only their hashes tell them apart, and only
    // the first has its text.
    l.snapshots = {snapshot("cccccccccccc3333", 20, QStringLiteral("v3\n")), snapshot("bbbbbbbbbbbb2222", 0),
                   snapshot("aaaaaaaaaaaa1111", 0)};
    // Taken as given and not checked against the snapshots, so a test can select a version that is
    // not listed.
    l.selectedID = selected;
    l.currentContent = QStringLiteral("v4\n");
    // The diff always compares v3, the text of the first snapshot, with v4, whichever version is
    // selected. Selecting another one therefore gives a listing whose diff belongs to the wrong
    // version.
    if (withDiff)
        l.diff = QuelboGitWorkingTreeDiff(fileURL, path, QStringLiteral("saved"), QStringLiteral("v3\n"), l.currentContent);
    return l;
}

// Records what the view asks of its host. The view is declared last and so destroyed first, while
// the lists and the counter that its callbacks write to still exist.
struct Host {
    QStringList selected;
    QStringList restored;
    int closes = 0;
    std::unique_ptr<QuelboLocalHistoryView> view;
};

std::unique_ptr<Host> show(const QuelboLocalHistoryState &state)
{
    auto host = std::make_unique<Host>();
    Host *raw = host.get();
    QuelboLocalHistoryView::Actions actions;
    // The callbacks only take notes. Nothing answers a selection, so a test that needs the answer
    // passes the new state to setState() itself.
    actions.selectSnapshot = [raw](const QString &hash) { raw->selected << hash; };
    actions.close = [raw] { ++raw->closes; };
    actions.restoreSnapshot = [raw](const QString &hash) { raw->restored << hash; };
    host->view = std::make_unique<QuelboLocalHistoryView>(state, dark(), std::move(actions));
    // Wide enough for the list at its greatest width, 280, beside a comparison of at least 420.
    host->view->resize(1100, 500);
    host->view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(host->view.get()));
    return host;
}

// A snapshot row as the list shows it.
struct Row {
    QString id;             // the content hash of the version it draws
    QString accessibleName; // what it reads as
    QPoint centre;          // in the list's viewport
};

// The snapshot rows in view, top to bottom.
QList<Row> rows(const QuelboLocalHistoryView &view)
{
    QList<Row> found;
    QuelboThemedListView *list = view.snapshotList();
    // No list and a hidden list both give no rows, so an empty result does not say which it was.
    if (!list || !list->isVisible())
        return found;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        // visualRect() answers in viewport coordinates, which is why it can be tested against the
        // viewport's own rectangle and its centre clicked later. Rows scrolled out of sight are
        // left out; those partly in sight are kept.
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        if (!rect.intersects(list->viewport()->rect()))
            continue;
        const auto snapshot = view.snapshotAt(row);
        // A row without a snapshot behind it keeps an empty id instead of being skipped, so a
        // comparison of ids would show it.
        found << Row{snapshot ? snapshot->contentHash : QString(),
                     list->model()->index(row, 0).data(Qt::AccessibleTextRole).toString(), rect.center()};
    }
    return found;
}

void click(const QuelboLocalHistoryView &view, const Row &row)
{
    // Item views take the mouse on their viewport, not on the list widget itself. The centre holds
    // only until the list scrolls or changes; after that, rows() has to be called again.
    QTest::mouseClick(view.snapshotList()->viewport(), Qt::LeftButton, {}, row.centre);
}

QPushButton *restoreButton(const QWidget &view)
{
    return view.findChild<QPushButton *>(QStringLiteral("restoreSnapshot"));
}

} // namespace

TEST(LocalHistoryViewTest, StatusesNameTheFileUnderTheirTitle)
{
    // An empty title marks a state that must show no status panel; here that is the loaded
    // listing.
    const struct {
        QuelboLocalHistoryState state;
        bool busy;
        QString title;
        QString detail;
    } cases[] = {
        {QuelboLocalHistoryState::loading(fileURL, path), true, QStringLiteral("Loading local history\u2026"), path},
        {QuelboLocalHistoryState::loaded(listing(std::nullopt, false)), false, {}, {}},
        {QuelboLocalHistoryState::failed(fileURL, path, QStringLiteral("Permission denied")), false,
         QStringLiteral("Local History unavailable"), path + QStringLiteral("\nPermission denied")},
    };
    for (const auto &c : cases) {
        auto host = show(c.state);
        auto *status = host->view->findChild<QuelboVcsStatusPanel *>();
        auto *headerPath = host->view->findChild<QuelboElidedLabel *>(QStringLiteral("historyPath"));
        ASSERT_TRUE(headerPath);
        // Unlike the count of rows or the panel, the path in the header is expected in all three
        // states, failure included.
        EXPECT_EQ(headerPath->text(), path);
        if (c.title.isEmpty()) {
            EXPECT_EQ(status, nullptr);
            continue;
        }
        ASSERT_TRUE(status && status->isVisible()) << c.title.toStdString();
        EXPECT_EQ(status->busy(), c.busy);
        EXPECT_EQ(status->title(), c.title);
        EXPECT_EQ(status->detail(), c.detail);
        // The button is there but hidden while a status is shown, so it can be dereferenced here.
        EXPECT_FALSE(restoreButton(*host->view)->isVisible());
    }

    QuelboLocalHistoryListing empty = listing(std::nullopt, false);
    // Still a loaded state: having no versions is not a failure, yet it is shown through the same
    // status panel, with a hint on how to get a first version.
    empty.snapshots.clear();
    auto host = show(QuelboLocalHistoryState::loaded(empty));
    auto *status = host->view->findChild<QuelboVcsStatusPanel *>();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->title(), QStringLiteral("No saved snapshots"));
    EXPECT_EQ(status->detail(), QStringLiteral("Save app/main.py to start its local history."));
    EXPECT_EQ(host->view->findChild<QuelboGitWorkingTreeDiffView *>(), nullptr);
    EXPECT_TRUE(rows(*host->view).isEmpty());
}

TEST(LocalHistoryViewTest, AHiddenStateKeepsTheHeaderWithoutAPath)
{
    auto host = show(QuelboLocalHistoryState::hidden());
    // The label stays in the tree and is only hidden, so looking it up must succeed even without a
    // path.
    EXPECT_FALSE(host->view->findChild<QWidget *>(QStringLiteral("historyPath"))->isVisible());
    EXPECT_EQ(host->view->findChild<QuelboVcsStatusPanel *>(), nullptr);
    auto *close = host->view->findChild<QuelboWindowIconButton *>(QStringLiteral("closeHistory"));
    ASSERT_TRUE(close && close->isVisible());
    EXPECT_EQ(close->toolTip(), QStringLiteral("Close Local History and return to the editor"));
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(host->closes, 1);
}

TEST(LocalHistoryViewTest, RowsListNewestFirstAndPressingOneSelectsItEvenWhenSelected)
{
    // The newest is selected at once; its comparison has not arrived yet.
    auto host = show(QuelboLocalHistoryState::loaded(listing(QStringLiteral("cccccccccccc3333"), false)));
    QuelboLocalHistoryView &view = *host->view;
    auto shown = rows(view);
    // ASSERT, because the lines below index the three rows.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].id, QStringLiteral("cccccccccccc3333"));
    // Versions of the same second keep the order of the listing: the b hash in the middle, the a
    // hash last.
    EXPECT_EQ(shown[2].id, QStringLiteral("aaaaaaaaaaaa1111"));
    // Two versions of the same second read alike but for their hash.
    EXPECT_EQ(shown[1].accessibleName, shown[2].accessibleName);
    EXPECT_NE(shown[0].accessibleName, shown[1].accessibleName);
    // 10:20:30 plus the 20 seconds given to the newest snapshot.
    EXPECT_TRUE(shown[0].accessibleName.contains(QStringLiteral("10:20:50")));
    auto *comparison = view.findChild<QuelboGitWorkingTreeDiffView *>();
    // The comparison exists, hidden, before there is a diff. The same widget is expected to appear
    // once the diff arrives, so this pointer is used again below.
    ASSERT_TRUE(comparison);
    EXPECT_FALSE(comparison->isVisible());
    EXPECT_FALSE(restoreButton(view)->isEnabled());

    // The list keeps its width limits beside the comparison.
    const QWidget *list = view.findChild<QWidget *>(QStringLiteral("snapshotList"));
    ASSERT_TRUE(list);
    // One point of slack is allowed below the minimum of 180.
    EXPECT_GE(list->width(), 180 - 1);
    EXPECT_LE(list->width(), 280);

    // This row is already selected, yet pressing it must still reach the host, so two presses give
    // two entries.
    click(view, shown[0]);
    click(view, shown[2]);
    EXPECT_EQ(host->selected, (QStringList{QStringLiteral("cccccccccccc3333"), QStringLiteral("aaaaaaaaaaaa1111")}));

    // The comparison arrives: it shows under the saved version's titles,
    // and the version can be put back.
    view.setState(QuelboLocalHistoryState::loaded(listing(QStringLiteral("cccccccccccc3333"), true)));
    QApplication::processEvents();
    EXPECT_TRUE(comparison->isVisible());
    EXPECT_GE(comparison->width(), 420);
    ASSERT_TRUE(comparison->state().as<QuelboGitWorkingTreeDiff>());
    // v3 against v4 is one line replaced, which counts as one added line.
    EXPECT_EQ(comparison->state().as<QuelboGitWorkingTreeDiff>()->addedLines, 1);
    // The comparison is built without a header of its own, as the history view has one already.
    EXPECT_EQ(comparison->findChild<QWidget *>(QStringLiteral("diffHeader")), nullptr);
    ASSERT_TRUE(restoreButton(view)->isEnabled());
    QTest::mouseClick(restoreButton(view), Qt::LeftButton);
    EXPECT_EQ(host->restored, QStringList{QStringLiteral("cccccccccccc3333")});
}

TEST(LocalHistoryViewTest, TheKeyboardChoosesVersionsAndANewVersionKeepsTheListInPlace)
{
    auto host = show(QuelboLocalHistoryState::loaded(listing(QStringLiteral("cccccccccccc3333"), false)));
    QuelboLocalHistoryView &view = *host->view;
    QuelboThemedListView *list = view.snapshotList();
    ASSERT_TRUE(list);
    // The current row is worked out from the selected hash in the state, here the first row.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->accessibleName(), QStringLiteral("Saved versions"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_End);
    // Each key reports at once: Down goes from row 0 to the b hash, End to the a hash. The host
    // has not answered in between, so the list moves on without waiting for a new state.
    EXPECT_EQ(host->selected, (QStringList{QStringLiteral("bbbbbbbbbbbb2222"), QStringLiteral("aaaaaaaaaaaa1111")}));

    // The host answers with the oldest selected, then a save adds a version
    // at the top: the rows in place stay, only the new one comes in.
    view.setState(QuelboLocalHistoryState::loaded(listing(QStringLiteral("aaaaaaaaaaaa1111"), false)));
    QuelboLocalHistoryListing saved = listing(QStringLiteral("aaaaaaaaaaaa1111"), false);
    // At 40 seconds it is newer than the rest, and so belongs at the top.
    saved.snapshots.prepend(snapshot("dddddddddddd4444", 40));
    int resets = 0, inserted = 0;
    // Connected only after the answer above, so the counters see nothing but the change made by
    // the save.
    QObject::connect(list->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int last) {
        // first and last are both included: one row put in at the top arrives as 0 and 0, which is
        // 0 - 0 + 1 = 1.
        inserted += last - first + 1;
    });
    // Drops the two choices made by key, so that whatever is found below was reported during the
    // second update.
    host->selected.clear();
    view.setState(QuelboLocalHistoryState::loaded(saved));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(view.snapshotList(), list);
    // The oldest was row 2 of three; with a row inserted above, the same version is row 3.
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_TRUE(host->selected.isEmpty()); // following the state chooses nothing
}

TEST(LocalHistoryViewTest, AThousandVersionsBuildNoMoreWidgetsThanThreeAndTheOldestCanBePressed)
{
    auto few = show(QuelboLocalHistoryState::loaded(listing(QStringLiteral("cccccccccccc3333"), false)));
    QuelboLocalHistoryListing many = listing(QStringLiteral("cccccccccccc3333"), false);
    many.snapshots.clear();
    // Counts down so that the newest comes first. The hash is k padded with zeros to 16 digits,
    // which makes the oldest, k = 1, "0000000000000001". The temporary byte array lasts until the
    // end of the statement, by when snapshot() has made its own string.
    for (int k = 1000; k > 0; --k)
        many.snapshots << snapshot(QStringLiteral("%1").arg(k, 16, 10, QLatin1Char('0')).toLatin1().constData(), k);
    auto host = show(QuelboLocalHistoryState::loaded(many));
    // Counts all descendants of both views. Equal counts mean that rows are painted by the list
    // and not built as widgets, so the cost does not grow with the history.
    EXPECT_EQ(host->view->findChildren<QWidget *>().size(), few->view->findChildren<QWidget *>().size());

    QuelboThemedListView *list = host->view->snapshotList();
    ASSERT_EQ(list->model()->rowCount(), 1000);
    // rows() leaves out what is not in sight, so the oldest version can be found and clicked only
    // after scrolling to the end.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const auto shown = rows(*host->view);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().id, QStringLiteral("0000000000000001"));
    click(*host->view, shown.last());
    EXPECT_EQ(host->selected, QStringList{QStringLiteral("0000000000000001")});
}

TEST(LocalHistoryViewTest, OnlyASelectedVersionWhoseTextWasReadCanBeRestored)
{
    // A version can be restored when it is selected, listed with its text, and a diff is present.
    // The b hash fails although there is a diff, because listing() gives it no text.
    const struct {
        std::optional<QString> selected;
        bool withDiff;
        std::optional<QString> restorable;
    } cases[] = {
        {QStringLiteral("cccccccccccc3333"), true, QStringLiteral("cccccccccccc3333")},
        // Still being compared.
        {QStringLiteral("cccccccccccc3333"), false, std::nullopt},
        // Its text was never read (a stale diff of another version is no proof).
        {QStringLiteral("bbbbbbbbbbbb2222"), true, std::nullopt},
        {QStringLiteral("not listed"), true, std::nullopt},
        {std::nullopt, true, std::nullopt},
    };
    // Asks the static function directly, so no window is needed.
    for (const auto &c : cases)
        EXPECT_EQ(QuelboLocalHistoryView::restorableSnapshot(QuelboLocalHistoryState::loaded(listing(c.selected, c.withDiff))),
                  c.restorable);
    // A loading state has no listing to choose from.
    EXPECT_EQ(QuelboLocalHistoryView::restorableSnapshot(QuelboLocalHistoryState::loading(fileURL, path)), std::nullopt);
}

// The list takes the keyboard as soon as the versions are listed, whether
// they were read while the pane said it was loading or before the pane was
// made; Tab and Shift+Tab go round the list, the comparison and Restore
// without leaving the pane, Space on Restore restores, and Escape closes the
// pane.
TEST(LocalHistoryViewTest, TheKeyboardWalksTheListTheComparisonAndRestore)
{
    const QuelboLocalHistoryState listed = QuelboLocalHistoryState::loaded(listing(QStringLiteral("cccccccccccc3333"), true));
    // The first round goes from loading to listed; the second starts listed and is given the same
    // state again, which must not cost the list its focus.
    for (const bool readFirst : {false, true}) {
        SCOPED_TRACE(readFirst ? "read before the pane was made" : "read while the pane was loading");
        auto host = show(readFirst ? listed : QuelboLocalHistoryState::loading(fileURL, path));
        QuelboLocalHistoryView &view = *host->view;
        view.activateWindow();
        view.setState(listed);
        QuelboThemedListView *list = view.snapshotList();
        ASSERT_TRUE(list);
        // Focus may arrive only after events have run, so this waits for it, up to two seconds,
        // instead of checking at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == list; }, 2000)) << "the list takes the keyboard";
        QCoreApplication::processEvents(); // the panes beside it come up

        QWidget *panes = view.comparison()->panes();
        ASSERT_TRUE(panes);
        QPushButton *restore = restoreButton(view);
        // The walk starts on the list. The third step wraps from Restore back to it, and the
        // fourth shows that the round goes on.
        const QList<QWidget *> forward{panes, restore, list, panes};
        for (QWidget *expected : forward) {
            // Sent to whichever widget has the focus, as a real key would be, so each step depends
            // on where the last one ended.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), expected) << "Tab to " << expected->objectName().toStdString();
        }
        // Starts from the panes, where the forward walk ended; the second step wraps from the list
        // back to Restore.
        const QList<QWidget *> backward{list, restore, panes};
        for (QWidget *expected : backward) {
            // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier set.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(QApplication::focusWidget(), expected) << "Shift+Tab to " << expected->objectName().toStdString();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), restore);
        QTest::keyClick(restore, Qt::Key_Space);
        EXPECT_EQ(host->restored, QStringList{QStringLiteral("cccccccccccc3333")});

        // Sent to the list although Restore has the focus, so this checks Escape as pressed in the
        // list. Each round makes a new host, hence one close and not two.
        QTest::keyClick(list, Qt::Key_Escape);
        EXPECT_EQ(host->closes, 1);
    }
}
