#include "libs/utilities/QuelboPathContainment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using QuelboPathContainment::isInside;
using QuelboPathContainment::Mode;

namespace {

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
    struct Case {
        const char *path;
        const char *folder;
        bool insideOrSame;
        bool strictlyInside;
    };
    const Case cases[] = {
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
    for (const Case &c : cases) {
        const QString path = *c.path ? root + "/" + c.path : QString();
        const QString folder = root + "/" + c.folder;
        EXPECT_EQ(isInside(path, folder, Mode::insideOrSame), c.insideOrSame) << c.path << " in " << c.folder;
        EXPECT_EQ(isInside(path, folder, Mode::strictlyInside), c.strictlyInside) << c.path << " in " << c.folder;
    }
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
