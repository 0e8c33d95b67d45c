/*
 * Checks how a folder on disk becomes a tree of nodes: what is left out, in which order entries
 * stand, how deep the listing goes, how links are treated and how a search filters the result.
 * Most tests call the builder directly and have the nodes at once, while the tests of
 * QuelboProjectTree go through its background listing and wait for its signals. The folders are
 * real ones in a temporary directory. A folder node whose children hold no value was shown but not
 * listed, and loadChildren lists it later.
 */
#include "apps/quelbo/workspace/model/QuelboProjectTree.h"
#include "apps/quelbo/workspace/model/QuelboProjectTreeBuilder.h"
#include "support/SpecialEntries.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Keeps the order of the nodes, so comparing the result checks the sorting too.
QStringList names(const QList<QuelboFileNode> &nodes)
{
    QStringList result;
    for (const QuelboFileNode &node : nodes)
        result.append(node.url.fileName());
    return result;
}

// Compares names exactly, including case, and gives null both for a missing entry and for a node
// that was not listed. The pointer leads into the node's own list, so the tree has to be kept in a
// variable for as long as the pointer is used.
const QuelboFileNode *child(const QuelboFileNode &node, const QString &name)
{
    if (!node.children)
        return nullptr;
    for (const QuelboFileNode &entry : *node.children) {
        if (entry.url.fileName() == name)
            return &entry;
    }
    return nullptr;
}

class ProjectTreeTest : public ::testing::Test {
protected:
    void SetUp() override { root = dir.path() + "/project"; QDir().mkpath(root); }

    // Makes an empty file, since the tree is about names and kinds and not about content.
    void file(const QString &relative)
    {
        const QString path = root + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void folder(const QString &relative) { QDir().mkpath(root + "/" + relative); }
    QUrl url(const QString &relative = {}) const
    {
        return QUrl::fromLocalFile(relative.isEmpty() ? root : root + "/" + relative);
    }
    QuelboFileNode build() const { return QuelboProjectTreeBuilder::buildFileNode(url(), 0); }

    QTemporaryDir dir;
    QString root;
};

// Two rules apply here. Tool folders such as .git and node_modules appear as folders but are not
// listed, whereas __pycache__ and .DS_Store do not appear at all. Names must match exactly:
// .ds_store and __pycache__.py stay visible, and Node_Modules is listed like an ordinary folder.
TEST_F(ProjectTreeTest, SkipsToolFoldersBelowTheRootAndNeverShowsCaches)
{
    file(".git/HEAD");
    file(".venv/bin/python");
    file("node_modules/left-pad/index.js");
    file("build.egg-info/PKG-INFO");
    file("src/__pycache__/m.cpython-311.pyc");
    file("src/m.py");
    file("src/.DS_Store");
    file(".gitignore");
    file(".ds_store");
    file("__pycache__.py");
    folder("Node_Modules/pkg");

    const QuelboFileNode tree = build();
    ASSERT_TRUE(tree.children.has_value());
    for (const char *skipped : {".git", ".venv", "node_modules", "build.egg-info"}) {
        const QuelboFileNode *node = child(tree, skipped);
        // An ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(node, nullptr) << skipped;
        EXPECT_TRUE(node->isDirectory);
        EXPECT_FALSE(node->children.has_value()) << skipped;
    }
    ASSERT_NE(child(tree, "src"), nullptr);
    // The cache folder and .DS_Store are gone from src, which leaves m.py alone.
    EXPECT_EQ(names(*child(tree, "src")->children), QStringList{"m.py"});
    EXPECT_NE(child(tree, ".gitignore"), nullptr);
    EXPECT_NE(child(tree, ".ds_store"), nullptr);
    EXPECT_NE(child(tree, "__pycache__.py"), nullptr);
    ASSERT_NE(child(tree, "Node_Modules"), nullptr);
    EXPECT_TRUE(child(tree, "Node_Modules")->children.has_value());

    // Opening a skipped folder lists it.
    EXPECT_EQ(names(QuelboProjectTreeBuilder::loadChildren(url("build.egg-info"))), QStringList{"PKG-INFO"});
}

// The same name below the root would be skipped. The folder the user opened as the project is
// exempt, otherwise such a project would show nothing.
TEST_F(ProjectTreeTest, AProjectFolderNamedVenvIsListed)
{
    const QString venv = dir.path() + "/.venv";
    QDir().mkpath(venv + "/lib");
    const QuelboFileNode tree = QuelboProjectTreeBuilder::buildFileNode(QUrl::fromLocalFile(venv), 0);
    ASSERT_TRUE(tree.children.has_value());
    EXPECT_EQ(names(*tree.children), QStringList{"lib"});
}

// Folders come first, then files, with case ignored and digits read as numbers. Plain text order
// would put file10.py before file2.py, and all capitals before small letters.
TEST_F(ProjectTreeTest, OrdersFoldersFirstThenNamesWithNumbersByValue)
{
    for (const char *name : {"b.py", "a.txt", "file10.py", "file2.py", "File1.py"})
        file(name);
    folder("c");
    folder("A");
    EXPECT_EQ(names(*build().children), (QStringList{"A", "c", "a.txt", "b.py", "File1.py", "file2.py", "file10.py"}));
}

TEST_F(ProjectTreeTest, ListsEighteenLevelsAndLeavesTheRestForLater)
{
    QString chain;
    // Builds /d1/d2 and so on down to /d20. The leading slash is cut off below because folder
    // takes a relative path.
    for (int level = 1; level <= 20; ++level)
        chain += QStringLiteral("/d%1").arg(level);
    folder(chain.mid(1));

    const QuelboFileNode tree = build();
    const QuelboFileNode *node = &tree;
    QString path;
    // Walks down to d18 and collects its path on the way. After the loop node is the deepest
    // folder of the first listing: known as a folder, but without children.
    for (int depth = 1; depth <= 18; ++depth) {
        node = child(*node, QStringLiteral("d%1").arg(depth));
        ASSERT_NE(node, nullptr) << depth;
        path += QStringLiteral("/d%1").arg(depth);
    }
    EXPECT_TRUE(node->isDirectory);
    EXPECT_FALSE(node->children.has_value());

    // Opening it lists it, each subfolder with its own entries.
    const QList<QuelboFileNode> children = QuelboProjectTreeBuilder::loadChildren(url(path.mid(1)));
    ASSERT_EQ(names(children), QStringList{"d19"});
    ASSERT_TRUE(children.first().children.has_value());
    EXPECT_EQ(names(*children.first().children), QStringList{"d20"});
    // Opening d18 brings in d19 together with its entry d20, and stops there. So a later listing
    // reaches two levels, not another eighteen.
    EXPECT_FALSE(children.first().children->first().children.has_value());
}

// One link points from sub to its own parent pkg and another from pkg to the project folder. Both
// must show as folders without children. Followed blindly, they would repeat the same content at
// each level down to the depth limit.
TEST_F(ProjectTreeTest, ALinkLoopEndsAtTheFolderAlreadyListed)
{
    folder("pkg/sub");
    file("pkg/sub/m.py");
    // The first argument is the target and the second is the link to be made.
    ASSERT_TRUE(QFile::link(root + "/pkg", root + "/pkg/sub/loop"));
    ASSERT_TRUE(QFile::link(root, root + "/pkg/up"));
    ASSERT_TRUE(QFile::link(root + "/nowhere", root + "/broken"));

    const QuelboFileNode tree = build();
    const QuelboFileNode *sub = child(*child(tree, "pkg"), "sub");
    ASSERT_NE(sub, nullptr);
    const QuelboFileNode *loop = child(*sub, "loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->isDirectory);
    EXPECT_FALSE(loop->children.has_value());
    EXPECT_FALSE(child(*child(tree, "pkg"), "up")->children.has_value());
    // A broken link shows as a file.
    ASSERT_NE(child(tree, "broken"), nullptr);
    EXPECT_FALSE(child(tree, "broken")->isDirectory);
}

// A link to a folder that is not already on the path is followed, even when its target lies
// outside the project.
TEST_F(ProjectTreeTest, ALinkToAFolderElsewhereShowsItsContent)
{
    QTemporaryDir outside;
    QFile f(outside.path() + "/shared.py");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QFile::link(outside.path(), root + "/linked"));
    const QuelboFileNode tree = build();
    const QuelboFileNode *linked = child(tree, "linked");
    ASSERT_NE(linked, nullptr);
    ASSERT_TRUE(linked->children.has_value());
    EXPECT_EQ(names(*linked->children), QStringList{"shared.py"});
}

// The builder has no error result. A missing path gives a node that is no folder, and asking for
// the children of a missing path or of a plain file gives an empty list.
TEST_F(ProjectTreeTest, MissingPathsAreNoFolders)
{
    const QuelboFileNode missing = QuelboProjectTreeBuilder::buildFileNode(url("gone"), 0);
    EXPECT_FALSE(missing.isDirectory);
    EXPECT_FALSE(missing.children.has_value());
    EXPECT_TRUE(QuelboProjectTreeBuilder::loadChildren(url("gone")).isEmpty());
    file("plain.py");
    EXPECT_TRUE(QuelboProjectTreeBuilder::loadChildren(url("plain.py")).isEmpty());
}

// A match keeps the folders that lead to it and drops their other content. The search ignores
// case, so "MAIN" finds src/main.py, while util.py, tests and docs disappear.
TEST_F(ProjectTreeTest, FilterKeepsMatchesUnderTheirFolders)
{
    file("src/main.py");
    file("src/util.py");
    file("tests/test_util.py");
    file("docs/guide.md");
    const QList<QuelboFileNode> roots{build()};

    const QList<QuelboFileNode> filtered = QuelboProjectTreeBuilder::filteredRoots(roots, "MAIN");
    ASSERT_EQ(filtered.size(), 1);
    EXPECT_EQ(names(*filtered.first().children), QStringList{"src"});
    EXPECT_EQ(names(*filtered.first().children->first().children), QStringList{"main.py"});

    // A folder whose own name matches keeps everything below it.
    const QList<QuelboFileNode> tests = QuelboProjectTreeBuilder::filteredRoots(roots, "tests");
    EXPECT_EQ(names(*child(tests.first(), "tests")->children), QStringList{"test_util.py"});

    // Without a match not even the project folder is left. An empty search, on the other hand,
    // gives the roots back unchanged.
    EXPECT_TRUE(QuelboProjectTreeBuilder::filteredRoots(roots, "nothing-like-this").isEmpty());
    EXPECT_EQ(QuelboProjectTreeBuilder::filteredRoots(roots, ""), roots);
}

TEST_F(ProjectTreeTest, IsListedOffTheMainThreadAndLazyChildrenGoOnRebuild)
{
    file("main.py");
    file(".venv/lib/site.py");
    QuelboProjectTree tree;
    QSignalSpy published(&tree, &QuelboProjectTree::rootsChanged);
    tree.refresh(url());
    // The result is delivered through the event loop, which has not run since the refresh, so the
    // listing must still count as under way.
    EXPECT_TRUE(tree.isListing());
    ASSERT_TRUE(published.wait(10000));
    ASSERT_EQ(tree.roots().size(), 1);
    EXPECT_EQ(names(*tree.roots().first().children), (QStringList{".venv", "main.py"}));

    QSignalSpy loaded(&tree, &QuelboProjectTree::childrenLoaded);
    // The first call has nothing to return yet and starts the listing. The signal tells when it is
    // in, and the same call then answers from what was loaded.
    EXPECT_FALSE(tree.loadChildren(url(".venv")).has_value());
    ASSERT_TRUE(loaded.wait(10000));
    ASSERT_TRUE(tree.loadChildren(url(".venv")).has_value());
    EXPECT_EQ(names(*tree.loadedChildren(url(".venv"))), QStringList{"lib"});

    file("added.py");
    tree.refresh(url());
    ASSERT_TRUE(published.wait(10000));
    // A refresh forgets folders that were listed on demand, since their content may have changed
    // as well. They have to be asked for again.
    EXPECT_FALSE(tree.loadedChildren(url(".venv")).has_value());
    EXPECT_EQ(names(*tree.roots().first().children), (QStringList{".venv", "added.py", "main.py"}));
}

// A second refresh begins before the first result is in. The first listing is given up: there is
// one signal, and it carries second.py, which was written between the two calls.
TEST_F(ProjectTreeTest, TheLatestListingWins)
{
    file("first.py");
    QuelboProjectTree tree;
    QSignalSpy published(&tree, &QuelboProjectTree::rootsChanged);
    tree.refresh(url());
    file("second.py");
    tree.refresh(url());
    QElapsedTimer waited;
    waited.start();
    // Waits for the listing to end and not for the first signal, so that an outdated result
    // published on the way would show in the count. The event loop runs inside qWait, without
    // which no result would arrive.
    while (tree.isListing() && waited.elapsed() < 10000)
        QTest::qWait(10);
    ASSERT_FALSE(tree.isListing());
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(names(*tree.roots().first().children), (QStringList{"first.py", "second.py"}));
}

} // namespace

// Named pipes and sockets are no rows of the tree (a click would open them);
// a huge regular file is one.
TEST_F(ProjectTreeTest, PipesAndSocketsAreLeftOutOfTheTree)
{
    // Puts its entries into the project folder, among them the huge.py expected below.
    SpecialEntries special(root);
    ASSERT_TRUE(special.made());
    file("main.py");
    // A link is judged by what it leads to, so this one is left out just like the pipe itself.
    QFile::link(root + "/pipe.py", root + "/link-to-pipe.py");
    const QuelboFileNode tree = build();
    ASSERT_TRUE(tree.children.has_value());
    EXPECT_EQ(names(*tree.children), (QStringList{"huge.py", "main.py"}));
}
