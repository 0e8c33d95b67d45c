#include "libs/utilities/QuelboPathContainment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using QuelboPathContainment::isInside;
using QuelboPathContainment::Mode;

namespace {

// One path against one folder, answered for both modes.
struct ContainmentCase {
    const char *path;
    const char *folder;
    bool insideOrSame;
    bool strictlyInside;
};

template <std::size_t N, class Check>
void expectContainment(const ContainmentCase (&cases)[N], Check check)
{
    for (const ContainmentCase &c : cases) {
        EXPECT_EQ(check(c.path, c.folder, Mode::insideOrSame), c.insideOrSame) << c.path << " in " << c.folder;
        EXPECT_EQ(check(c.path, c.folder, Mode::strictlyInside), c.strictlyInside) << c.path << " in " << c.folder;
    }
}

// <tmp>/p (the project) with a file, a sub-folder, links in and out, a
// dangling link leading out; <tmp>/p2 a sibling; <tmp>/out outside.
class PathContainmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
        for (const char *folder : {"p/sub", "p2", "out"})
            ASSERT_TRUE(QDir(root).mkpath(folder));
        QFile file(root + "/p/main.py");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QFile::link(root + "/out", root + "/p/linkOut"));
        ASSERT_TRUE(QFile::link(root + "/p/sub", root + "/p/linkIn"));
        ASSERT_TRUE(QFile::link(root + "/out/missing.py", root + "/p/dangling.py"));
        ASSERT_TRUE(QFile::link(root + "/p", root + "/linkToP"));
    }
    QTemporaryDir dir;
    QString root;
};

} // namespace

TEST_F(PathContainmentTest, DecidesOnCanonicalPathsWithATrailingSlash)
{
    const ContainmentCase cases[] = {
        {"p/main.py", "p", true, true},
        {"p", "p", true, false},
        {"p/", "p", true, false},
        {"p/sub/", "p/", true, true},
        {"p2/x.py", "p", false, false},               // a sibling sharing the prefix
        {"p2", "p", false, false},
        {"p/linkOut/x.py", "p", false, false},         // a link leading out
        {"p/linkIn/new.py", "p", true, true},          // a link that stays inside
        {"p/dangling.py", "p", false, false},          // writing through it would leave
        {"p/new/deeper/file.py", "p", true, true},     // not there yet
        {"p/sub/../../out/x.py", "p", false, false},
        {"p/sub/../main.py", "p", true, true},
        {"p/linkOut/../out/x.py", "p", false, false},  // ".." after a link goes to the target's parent
        {"linkToP/main.py", "p", true, true},          // the project reached through a link
        {"p/main.py", "linkToP", true, true},
        {"out", "p", false, false},
        {"", "p", false, false},
    };
    expectContainment(cases, [this](const char *path, const char *folder, Mode mode) {
        return isInside(*path ? root + "/" + path : QString(), root + "/" + folder, mode);
    });
}

TEST_F(PathContainmentTest, RelativePathKeepsTheCallersSpellingWhenItCan)
{
    using QuelboPathContainment::relativePath;
    EXPECT_EQ(relativePath(root + "/p/linkIn/a.py", root + "/p"), std::optional<QString>("linkIn/a.py"));
    EXPECT_EQ(relativePath(root + "/linkToP/sub/a.py", root + "/p"), std::optional<QString>("sub/a.py"));
    EXPECT_EQ(relativePath(root + "/p", root + "/p/"), std::optional<QString>(""));
    EXPECT_EQ(relativePath(root + "/p/linkOut/a.py", root + "/p"), std::nullopt);
    EXPECT_EQ(relativePath(root + "/p2/a.py", root + "/p"), std::nullopt);
}

// One convention for every relative path: "" for the folder itself, nothing
// for what lies outside. The link-resolving form and the text-only form
// agree wherever no link is involved.
TEST_F(PathContainmentTest, RelativePathTable)
{
    using QuelboPathContainment::relativePath;
    using QuelboPathContainment::relativePathAsWritten;
    struct Case {
        const char *path;
        const char *folder;
        std::optional<QString> resolved;
        std::optional<QString> asWritten;
    };
    const Case cases[] = {
        {"p", "p", QString(), QString()},                              // the folder itself
        {"p/", "p", QString(), QString()},
        {"p", "p/", QString(), QString()},                             // trailing slash on the folder
        {"p/main.py", "p", "main.py", "main.py"},                      // a child
        {"p/sub/deeper/x.py", "p/", "sub/deeper/x.py", "sub/deeper/x.py"}, // nested, not there yet
        {"p2/x.py", "p", std::nullopt, std::nullopt},                  // a sibling sharing the prefix
        {"p2", "p", std::nullopt, std::nullopt},
        {"out/x.py", "p", std::nullopt, std::nullopt},                 // outside
        {"p/../out/x.py", "p", std::nullopt, std::nullopt},
        {"linkToP/sub/x.py", "p", "sub/x.py", std::nullopt},           // reached through a link to the root
        {"p/sub/x.py", "linkToP", "sub/x.py", std::nullopt},           // the root named through a link
        {"p/linkOut/x.py", "p", std::nullopt, "linkOut/x.py"},         // a link leading out
    };
    for (const Case &c : cases) {
        const QString path = root + "/" + c.path;
        const QString folder = root + "/" + c.folder;
        EXPECT_EQ(relativePath(path, folder), c.resolved) << c.path << " in " << c.folder;
        EXPECT_EQ(relativePathAsWritten(path, folder), c.asWritten) << c.path << " in " << c.folder;
    }
}

// The text-only check never looks at the disk, so it answers for paths of
// another machine (a coverage report, a debugger frame) exactly as written.
TEST(PathContainmentAsWrittenTest, ComparesCleanedPathsOnly)
{
    using QuelboPathContainment::isInsideAsWritten;
    const ContainmentCase cases[] = {
        {"/nowhere/p/src/m.py", "/nowhere/p", true, true},
        {"/nowhere/p", "/nowhere/p", true, false},
        {"/nowhere/p/", "/nowhere/p", true, false},
        {"/nowhere/p2/m.py", "/nowhere/p", false, false},
        {"/nowhere/p/../q/m.py", "/nowhere/p", false, false},
        {"/nowhere/p/./src/../m.py", "/nowhere/p", true, true},
        {"/nowhere/P/m.py", "/nowhere/p", false, false},
        {"/nowhere/p/m.py", "/", true, true},
        {"", "/nowhere/p", false, false},
        {"/nowhere/p/m.py", "", false, false},
    };
    expectContainment(cases, [](const char *path, const char *folder, Mode mode) {
        return isInsideAsWritten(path, folder, mode);
    });
}
