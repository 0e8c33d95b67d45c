/*
 * Checks how a path is judged to lie in a project folder, first by its text and then by where its
 * links lead. The textual check and relativePath share one rule: after "." and ".." are resolved,
 * the path must be the folder itself or go on with a slash. isInside also follows links on disk,
 * so it can refuse a path that the textual check accepts.
 */
#include "apps/quelbo/workspace/model/QuelboProjectContainment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct WithinCase {
    const char *url;
    const char *folder;
    bool within;
};

TEST(ContainmentTest, NeedsTheFolderFollowedByASlash)
{
    // "/a/p2" starts with the letters of "/a/p" but is another folder. "/a/p/../q/m.py" comes down
    // to "/a/q/m.py", outside, and "/a/p/./src/../m.py" to "/a/p/m.py", inside. Letter case
    // counts. The root "/" already ends in a slash, so it must not need a second one.
    const WithinCase cases[] = {
        {"/a/p/src/m.py", "/a/p", true},
        {"/a/p", "/a/p", true},
        {"/a/p/", "/a/p", true},
        {"/a/p2/m.py", "/a/p", false},
        {"/a/p2", "/a/p", false},
        {"/a/p/../q/m.py", "/a/p", false},
        {"/a/p/./src/../m.py", "/a/p", true},
        {"/a/P/m.py", "/a/p", false},
        {"/a/p/m.py", "/", true},
    };
    for (const WithinCase &c : cases) {
        EXPECT_EQ(QuelboProjectContainment::isInsideAsWritten(QUrl::fromLocalFile(c.url), QUrl::fromLocalFile(c.folder)),
                  c.within)
            << c.url << " in " << c.folder;
    }
}

// An empty string means the folder itself and nullopt means outside, so callers must not treat the
// two alike.
TEST(ContainmentTest, RelativePathNeedsTheFolderFollowedByASlash)
{
    const QUrl root = QUrl::fromLocalFile("/a/p");
    EXPECT_EQ(QuelboProjectContainment::relativePath(QUrl::fromLocalFile("/a/p/src/app.py"), root), "src/app.py");
    EXPECT_EQ(QuelboProjectContainment::relativePath(QUrl::fromLocalFile("/a/p/"), root), "");
    EXPECT_EQ(QuelboProjectContainment::relativePath(QUrl::fromLocalFile("/a/p2/app.py"), root), std::nullopt);
}

TEST(ContainmentTest, LinksLeadingOutOfTheProjectAreOutside)
{
    QTemporaryDir project;
    QTemporaryDir outside;
    ASSERT_TRUE(QDir().mkdir(project.path() + "/src"));
    ASSERT_TRUE(QFile::link(outside.path(), project.path() + "/out"));
    ASSERT_TRUE(QFile::link(project.path() + "/src", project.path() + "/alias"));
    const QUrl root = QUrl::fromLocalFile(project.path());

    EXPECT_FALSE(QuelboProjectContainment::isInside(QUrl::fromLocalFile(project.path() + "/out/x.py"), root));
    // The same path gives the opposite answer here, because its text alone does not show that
    // "out" is a link.
    EXPECT_TRUE(QuelboProjectContainment::isInsideAsWritten(QUrl::fromLocalFile(project.path() + "/out/x.py"), root));
    // A link that stays inside is fine, and so is an item not created yet.
    EXPECT_TRUE(QuelboProjectContainment::isInside(QUrl::fromLocalFile(project.path() + "/alias/x.py"), root));
    // Neither "new" nor "deeper" exists, so the answer has to come from the part of the path that
    // does.
    EXPECT_TRUE(QuelboProjectContainment::isInside(QUrl::fromLocalFile(project.path() + "/new/deeper/x.py"), root));
    // A link whose target does not exist yet leads where writing through it
    // would create the item: outside here.
    ASSERT_TRUE(QFile::link(outside.path() + "/not-yet", project.path() + "/dangling"));
    EXPECT_FALSE(QuelboProjectContainment::isInside(QUrl::fromLocalFile(project.path() + "/dangling/x.py"), root));
    EXPECT_FALSE(QuelboProjectContainment::isInside(QUrl::fromLocalFile(project.path() + "/dangling"), root));
    // A project opened through a link to its folder still contains its files.
    ASSERT_TRUE(QFile::link(project.path(), outside.path() + "/project-link"));
    // The link lies in the other temporary folder and leads to the project. File and root both
    // pass through it, so they have to be compared on the same footing: resolving one alone would
    // put them in different folders.
    EXPECT_TRUE(QuelboProjectContainment::isInside(QUrl::fromLocalFile(outside.path() + "/project-link/src/m.py"),
                                                   QUrl::fromLocalFile(outside.path() + "/project-link")));
}

} // namespace
