// The window's tree follows the project folder on disk: files and folders
// made, renamed or deleted by another program show without a save, and a
// Python file made outside is checked for problems as a saved one is.
#include "WorkspaceModelFixture.h"

#include "apps/quelbo/workspace/model/QuelboProjectTree.h"
#include "apps/quelbo/workspace/model/QuelboSavedFileAnalysis.h"

#include <QDir>
#include <QFile>

#include <functional>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Adds to the workspace fixture a flat, sorted view of the model's tree, so a test can compare the
// whole tree with one list of names.
class DiskFollowingTest : public WorkspaceModelTest {
protected:
    // The names in the published tree, as paths under the project; folders end in "/".
    static QStringList listed(const QuelboWorkspaceModel &model)
    {
        QStringList names;
        // cleanPath drops a trailing slash, so exactly one is added for an ordinary folder. With
        // it, the prefix test below rejects a sibling such as "p2" beside "p", and mid() leaves
        // paths without a leading slash.
        const QString root = QDir::cleanPath(model.projectURL().toLocalFile()) + u'/';
        // The lambda calls itself for subfolders, which needs a named std::function that it can
        // capture by reference.
        const std::function<void(const QList<QuelboFileNode> &)> walk = [&](const QList<QuelboFileNode> &nodes) {
            for (const QuelboFileNode &node : nodes) {
                const QString path = node.id();
                if (path.startsWith(root))
                    names << path.mid(root.size()) + (node.isDirectory ? QStringLiteral("/") : QString());
                // Children are walked even when the node itself was not listed; a node without a
                // child list ends the descent.
                if (node.children)
                    walk(*node.children);
            }
        };
        walk(model.projectTree().roots());
        // Sorting makes the result independent of the tree's own order, so the expected lists must
        // be sorted too: "pkg/" comes before "pkg/mod.py".
        names.sort();
        return names;
    }
};

} // namespace

TEST_F(DiskFollowingTest, TheTreeShowsWhatAnotherProgramChanges)
{
    write("main.py", "print(1)\n");
    write("pkg/mod.py", "x = 1\n");
    auto model = makeModel();
    // The first tree must be complete before anything changes. Otherwise a later change could be
    // picked up by the first scan and prove nothing about following the disk.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed(*model) == QStringList{"main.py", "pkg/", "pkg/mod.py"}; }, 20000))
        << listed(*model).join(", ").toStdString();

    struct Step {
        const char *name;
        std::function<void()> change;
        QStringList expected;
    };
    // The steps build on one another: each expected list is the whole tree after that step and
    // those before it, so they cannot be reordered or left out singly.
    const Step steps[] = {
        {"a file made in the project folder", [&] { write("notes.txt", "n"); },
         {"main.py", "notes.txt", "pkg/", "pkg/mod.py"}},
        {"a file made in a subfolder", [&] { write("pkg/extra.py", "y = 2\n"); },
         {"main.py", "notes.txt", "pkg/", "pkg/extra.py", "pkg/mod.py"}},
        {"a file renamed", [&] { ASSERT_TRUE(QFile::rename(file("pkg/extra.py"), file("pkg/renamed.py"))); },
         {"main.py", "notes.txt", "pkg/", "pkg/mod.py", "pkg/renamed.py"}},
        {"a file deleted", [&] { ASSERT_TRUE(QFile::remove(file("notes.txt"))); }, {"main.py", "pkg/", "pkg/mod.py", "pkg/renamed.py"}},
        {"a folder made", [&] { ASSERT_TRUE(QDir().mkpath(file("data"))); },
         {"data/", "main.py", "pkg/", "pkg/mod.py", "pkg/renamed.py"}},
        {"a file in the new folder", [&] { write("data/table.csv", "a,b\n"); },
         {"data/", "data/table.csv", "main.py", "pkg/", "pkg/mod.py", "pkg/renamed.py"}},
        {"a folder deleted", [&] { ASSERT_TRUE(QDir(file("pkg")).removeRecursively()); }, {"data/", "data/table.csv", "main.py"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // An ASSERT in a step leaves only its lambda; the wait below still runs. No call tells the
        // model of the change: the wait runs the event loop until the tree matches or 20 seconds
        // have passed.
        step.change();
        EXPECT_TRUE(QTest::qWaitFor([&] { return listed(*model) == step.expected; }, 20000))
            << listed(*model).join(", ").toStdString();
    }
}

TEST_F(DiskFollowingTest, APythonFileMadeOutsideIsCheckedForProblems)
{
    write("main.py", "print(1)\n");
    auto model = makeModel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed(*model).contains("main.py"); }, 20000));
    EXPECT_FALSE(workspaceParts(*model).savedFileAnalysis.hasPending(url("main.py"))) << "the files there at the start are no new ones";

    write("made.py", "import missing_module\n");
    write("made.txt", "not Python\n");
    // Being pending is enough here; the test does not wait for the analysis to give a result.
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).savedFileAnalysis.hasPending(url("made.py")); }, 20000));
    // The text file must have reached the tree before the check that it is not pending, or that
    // check could pass just because the file had not been noticed yet.
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed(*model).contains("made.txt"); }, 20000));
    EXPECT_FALSE(workspaceParts(*model).savedFileAnalysis.hasPending(url("made.txt")));
}
