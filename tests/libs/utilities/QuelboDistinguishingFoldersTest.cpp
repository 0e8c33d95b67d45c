#include "libs/utilities/QuelboDistinguishingFolders.h"

#include <gtest/gtest.h>

namespace {

TEST(DistinguishingFoldersTest, TheShortestRunOfFoldersThatTellsClashingNamesApart)
{
    const struct {
        QList<QString> paths;
        QList<QString> folders;
    } cases[] = {
        {{"a.py", "pkg/b.py"}, {"", ""}},
        {{"src/core/__init__.py", "src/ui/__init__.py", "setup.py"}, {"core", "ui", ""}},
        // One shared folder is not enough: two are shown.
        {{"a/b/x.py", "c/b/x.py", "d/x.py"}, {"a/b", "c/b", "d"}},
        // A file at the top has no folder to show; the deeper ones do.
        {{"__init__.py", "pkg/__init__.py"}, {"", "pkg"}},
        // Every run of "a/x.py" is shared with "b/a/x.py": its whole folder.
        {{"a/x.py", "b/a/x.py"}, {"a", "b/a"}},
        // Absolute paths, as editor tabs hold them.
        {{"/home/u/p/click/termui.py", "/home/u/p/rich/termui.py"}, {"click", "rich"}},
        // Folders in a changes list end with "/"; names compare with letter case.
        {{"docs/build/", "site/build/", "a/X.py", "b/x.py"}, {"docs", "site", "", ""}},
        {{}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboDistinguishingFolders::folders(c.paths), c.folders) << c.paths.join(u' ').toStdString();
}

} // namespace
