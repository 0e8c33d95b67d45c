// The project tree's item model over a real tree listed from real folders.
#include "apps/quelbo/workspace/model/QuelboProjectTree.h"
#include "apps/quelbo/workspace/model/QuelboProjectTreeModel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Sets a real tree and its item model over a folder in a temporary directory. A test changes the
// disk, calls rescan and compares the printed rows, or the signals the model sent on the way.
class ProjectTreeModelTest : public ::testing::Test {
public:
    void SetUp() override
    {
        root = dir.path() + "/project";
        QDir().mkpath(root);
    }
    // Makes an empty file along with its parent folders. A failed ASSERT leaves this helper alone,
    // and the test that called it goes on.
    void write(const QString &relative) const
    {
        const QString path = root + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void remove(const QString &relative) const { ASSERT_TRUE(QFileInfo(root + "/" + relative).isDir() ? QDir(root + "/" + relative).removeRecursively() : QFile::remove(root + "/" + relative)); }
    QUrl url(const QString &relative = {}) const { return QUrl::fromLocalFile(relative.isEmpty() ? root : root + "/" + relative); }
    // The spy is made before the refresh so that the signal cannot be missed. The wait runs the
    // event loop, which the result needs in order to arrive, and gives up after ten seconds.
    void rescan()
    {
        QSignalSpy published(&tree, &QuelboProjectTree::rootsChanged);
        tree.refresh(url());
        ASSERT_TRUE(published.wait(10000));
    }
    // Every row under `parent` as "name" (folders "name/", placeholders "Empty"), indented two spaces a level.
    QStringList rows(const QModelIndex &parent = {}, int depth = 0) const
    {
        // Walks depth first, so a folder's line comes before those of its content. At depth 2 a
        // name gets four spaces. Nothing is fetched on the way: a folder that has not been listed
        // yet has no rows and prints as its own line alone.
        QStringList lines;
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            const bool folder = index.data(QuelboProjectTreeModel::IsDirectoryRole).toBool();
            lines << QString(depth * 2, u' ') + index.data().toString() + (folder ? QStringLiteral("/") : QString());
            lines << rows(index, depth + 1);
        }
        return lines;
    }

    QTemporaryDir dir;
    QString root;
    QuelboProjectTree tree;
    // Takes the tree by reference, so tree has to be declared above it.
    QuelboProjectTreeModel model{tree};
    // Watches the model during the whole test and stops the run with a fatal message when its
    // signals or indexes contradict each other. The tests can therefore look at the rows alone.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// What each signal of the model said during a rescan.
struct Changes {
    // The spies count from the moment they are made. Construct this right before the rescan in
    // question, or earlier signals are counted too.
    explicit Changes(QAbstractItemModel &model)
        : inserted(&model, &QAbstractItemModel::rowsInserted)
        , removed(&model, &QAbstractItemModel::rowsRemoved)
        , moved(&model, &QAbstractItemModel::rowsMoved)
        , reset(&model, &QAbstractItemModel::modelReset)
        , layout(&model, &QAbstractItemModel::layoutChanged)
    {
    }
    QSignalSpy inserted, removed, moved, reset, layout;
};

} // namespace

TEST_F(ProjectTreeModelTest, ARescanInsertsAndRemovesOnlyTheRowsThatDiffer)
{
    write("pkg/inner/deep.py");
    write("pkg/old.py");
    write("main.py");
    rescan();
    ASSERT_EQ(rows(), (QStringList{"project/", "  pkg/", "    inner/", "      deep.py", "    old.py", "  main.py"}));
    // A persistent index follows its row and turns invalid when the row is removed or the model is
    // reset. If it is still valid after the rescan, the row was kept and not rebuilt.
    const QPersistentModelIndex deep = model.indexOf(url("pkg/inner/deep.py"));
    ASSERT_TRUE(deep.isValid());

    write("pkg/new.py");
    remove("pkg/old.py");
    Changes changes(model);
    rescan();
    EXPECT_EQ(rows(), (QStringList{"project/", "  pkg/", "    inner/", "      deep.py", "    new.py", "  main.py"}));
    // These two are ASSERTs because the lines below read the first recorded signal, which has to
    // exist.
    ASSERT_EQ(changes.inserted.count(), 1);
    ASSERT_EQ(changes.removed.count(), 1);
    // The first argument of both signals is the parent and the second is the first row. In pkg the
    // folder inner has row 0 and old.py had row 1, so the removal must name row 1.
    EXPECT_EQ(changes.inserted.first().at(0).value<QModelIndex>(), model.indexOf(url("pkg")));
    EXPECT_EQ(changes.removed.first().at(1).toInt(), 1);
    // A reset would pass the comparison of rows too, but views lose their expanded folders and
    // their selection over it.
    EXPECT_EQ(changes.reset.count() + changes.layout.count() + changes.moved.count(), 0);
    EXPECT_TRUE(deep.isValid()) << "a row that stayed lost its identity";
    EXPECT_EQ(deep.data().toString(), QStringLiteral("deep.py"));

    // Nothing changed on disk: nothing to say.
    Changes none(model);
    rescan();
    EXPECT_EQ(none.inserted.count() + none.removed.count() + none.moved.count() + none.reset.count(), 0);
}

// Each case scans the folder twice, with a change on disk in between, and the second scan must
// show the new state. In the last case name keeps its path while turning from a file into a
// folder, so matching rows by path alone would leave it a file.
TEST_F(ProjectTreeModelTest, FoldersThatEmptyOrChangeKindShowSoAfterARescan)
{
    struct Case {
        const char *what;
        // The first prepares the disk for the first scan, and the second alters it before the next
        // one.
        std::function<void(const ProjectTreeModelTest &)> before, change;
        QStringList shown;
    };
    const QList<Case> cases{
        {"a folder emptied shows its Empty row",
         [](const auto &t) { t.write("pkg/a.py"); },
         [](const auto &t) { t.remove("pkg/a.py"); },
         {"project/", "  pkg/", "    Empty"}},
        {"the Empty row goes when a file comes",
         [](const auto &t) { QDir().mkpath(t.root + "/pkg"); },
         [](const auto &t) { t.write("pkg/a.py"); },
         {"project/", "  pkg/", "    a.py"}},
        {"a file replaced by a folder of its name is a folder",
         [](const auto &t) { t.write("name"); },
         [](const auto &t) { t.remove("name"); t.write("name/inside.py"); },
         {"project/", "  name/", "    inside.py"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left. The model still shows those rows until the next
        // rescan, so the cases also run into each other's changes.
        QDir(root).removeRecursively();
        QDir().mkpath(root);
        c.before(*this);
        rescan();
        c.change(*this);
        rescan();
        EXPECT_EQ(rows(), c.shown);
    }
}

// The folder .venv is shown without being listed. It must claim to have children all the same,
// because a view offers no way to open a folder that denies having any.
TEST_F(ProjectTreeModelTest, AnUnlistedFolderIsFetchedOnceAndKeepsItsRowsWhileListedAfresh)
{
    write(".venv/lib/site.py");
    write("main.py");
    rescan();
    const QModelIndex venv = model.indexOf(url(".venv"));
    ASSERT_TRUE(venv.isValid());
    EXPECT_EQ(model.rowCount(venv), 0);
    EXPECT_TRUE(model.hasChildren(venv)) << "an unlisted folder shows no chevron";

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.fetchMore(venv);
    // False already while the listing is under way, so that a view asking again does not start a
    // second one.
    EXPECT_FALSE(model.canFetchMore(venv));
    QTRY_VERIFY_WITH_TIMEOUT(model.rowCount(venv) == 1, 10000);
    EXPECT_EQ(rows(venv), (QStringList{"lib/", "  site.py"}));

    // A rebuilt tree forgets the listing; the rows stay until the new one
    // is in, which then only adds what is new.
    write(".venv/pyvenv.cfg");
    // The test does not call fetchMore again after this. The count goes from 1 to 2 because the
    // model itself has the folder listed anew.
    rescan();
    EXPECT_EQ(model.rowCount(venv), 1);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Forgets the insertions from the first fetch, so that the one counted below is the arrival of
    // pyvenv.cfg.
    inserted.clear();
    QTRY_VERIFY_WITH_TIMEOUT(model.rowCount(venv) == 2, 10000);
    EXPECT_EQ(rows(venv), (QStringList{"lib/", "  site.py", "pyvenv.cfg"}));
    EXPECT_EQ(inserted.count(), 1);
    // Had the old rows been taken out and put back, lib would have lost its place in the view.
    EXPECT_EQ(removed.count(), 0);
}

TEST_F(ProjectTreeModelTest, ASearchNarrowsTheRowsAndClearingItBringsThemBack)
{
    write("pkg/target.py");
    write("pkg/other.py");
    write("readme.md");
    // This name matches as well, but .venv has not been listed. The search covers what the tree
    // already knows, so the file must not turn up.
    write(".venv/target.py");
    rescan();
    const QStringList whole = rows();
    const QPersistentModelIndex target = model.indexOf(url("pkg/target.py"));

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The filter takes effect at once, so no waiting is needed before the rows are compared.
    tree.setSearchText(QStringLiteral("target"));
    EXPECT_EQ(rows(), (QStringList{"project/", "  pkg/", "    target.py"}));
    EXPECT_TRUE(target.isValid());
    tree.setSearchText(QString());
    EXPECT_EQ(rows(), whole);
    // Narrowing and widening both go through row changes. That is also why the persistent index on
    // target.py survived the search.
    EXPECT_EQ(reset.count(), 0);
}
