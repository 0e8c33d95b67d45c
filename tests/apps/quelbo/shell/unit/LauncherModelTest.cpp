/*
 * Tests the launcher's model and the plain functions behind its texts and selection. The model
 * tests fill the recent-projects store with real folders, build a model on it and compare the
 * lists it offers after queries, reloads, removals and deletions. Opening a project or choosing a
 * folder reaches the fixture only through callbacks, which record the call. New-project tests put
 * lambdas in place of the folder panel and the failure alert, so no dialog has to be answered.
 */
#include "ShellFixture.h"

#include "apps/quelbo/shell/QuelboProjectLauncherModel.h"
#include "apps/quelbo/shell/QuelboProjectLauncherPresentation.h"
#include "libs/platform/QuelboProjectTrust.h"

#include <QDir>
#include <QStandardPaths>

namespace {

class LauncherModelTest : public ShellTest {
protected:
    // Projects opened in order, so the last one is the most recent.
    QStringList openProjects(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names) {
            // Real folders are needed, because the model drops entries whose folder does not
            // exist.
            paths.append(makeFolder("code/" + name));
            recent->noteOpened(paths.last());
        }
        return paths;
    }
    // The callbacks capture the fixture, so the model must not outlive it. Opening only records
    // the path and does not note the project as recent again, so the order of the list stays as
    // the test set it up.
    std::unique_ptr<QuelboProjectLauncherModel> makeModel()
    {
        return std::make_unique<QuelboProjectLauncherModel>(
            [this](const QString &folder) { opened.append(folder); },
            [this](const QString &id) { recent->remove(id); }, [this] { ++chooseCalls; }, *recent);
    }
    static QStringList names(const QList<QuelboRecentProject> &projects)
    {
        QStringList list;
        for (const auto &project : projects)
            list.append(QFileInfo(project.url).fileName());
        return list;
    }
    QStringList opened;
    int chooseCalls = 0;
};

} // namespace

TEST(LauncherDescription, ReadsOnlyADoubleQuotedDescriptionOfTheProjectTable)
{
    struct Case {
        const char *text;
        std::optional<QString> expected;
    };
    // The text is matched line by line rather than read as full TOML. A header followed by a
    // comment is not recognised, nor is a value with one after it. A single-quoted value is passed
    // over and a later double-quoted one still counts. Backslash escapes come back as written, not
    // decoded.
    const Case cases[] = {
        {"[project]\nname = \"x\"\ndescription = \"A tool\"\n", QStringLiteral("A tool")},
        {"[project]\ndescription = \"\"\n", std::nullopt},
        {"[project]\ndescription = 'single'\ndescription = \"Later\"\n", QStringLiteral("Later")},
        {"[project]\ndescription = 'single'\n", std::nullopt},
        {"[project]\ndescription = \"A tool\" # comment\n", std::nullopt},
        {"[tool.quelbo]\ndescription = \"Not this\"\n", std::nullopt},
        {"[project]\nDescription = \"Capital\"\n", std::nullopt},
        {"[project]\ndescription = \"C:\\\\path\\n\"\n", QStringLiteral("C:\\\\path\\n")},
        {"[project]\r\n\tdescription\t=  \"Tabs and CRLF\"  \r\n", QStringLiteral("Tabs and CRLF")},
        {"[project] # note\ndescription = \"After a commented header\"\n", std::nullopt},
        {"[project.urls]\ndescription = \"Sub-table\"\n", std::nullopt},
        {"description = \"Outside any table\"\n", std::nullopt},
        {"[project]\ndescription = \"x\"\n", QStringLiteral("x")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboProjectLauncherModel::projectDescriptionInText(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST_F(LauncherModelTest, ListsAtMostSixRecentProjectsUntilAQueryAsksForAll)
{
    openProjects({"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"});
    auto model = makeModel();
    EXPECT_EQ(model->projects().size(), 8);
    // Newest first: of eight projects, alpha and beta were opened earliest and fall outside the
    // six rows.
    EXPECT_EQ(names(model->visibleProjects()), (QStringList{"theta", "eta", "zeta", "epsilon", "delta", "gamma"}));

    // Spaces only: the rows stay the first six while the filter keeps all.
    model->setQuery("   ");
    EXPECT_EQ(model->visibleProjects().size(), 6);
    EXPECT_EQ(model->filteredProjects().size(), 8);

    // Outer spaces and letter case are ignored. The match on beta, which was not among the first
    // six, shows that a query searches the whole list.
    model->setQuery("  ETA ");
    EXPECT_EQ(names(model->visibleProjects()), (QStringList{"theta", "eta", "zeta", "beta"}));

    // A folder above the projects matches every one of them by its path.
    model->setQuery(QFileInfo(home.path()).fileName());
    // A real query also lifts the limit of six rows.
    EXPECT_EQ(model->visibleProjects().size(), 8);
}

TEST_F(LauncherModelTest, SummariesComeFromPyprojectAndFollowReloads)
{
    const QStringList paths = openProjects({"tool", "plain"});
    writeFile(paths[0] + "/pyproject.toml", "[project]\nname = \"tool\"\ndescription = \"Parses weather feeds\"\n");
    auto model = makeModel();
    ASSERT_EQ(model->projects().size(), 2);
    // The project opened last comes first, so index 1 is "tool" and index 0 is "plain", which has
    // no pyproject.toml and therefore no summary.
    EXPECT_EQ(model->summary(model->projects().at(1)), QStringLiteral("Parses weather feeds"));
    EXPECT_EQ(model->summary(model->projects().at(0)), std::nullopt);

    // The word occurs in neither folder name, so the match has to come from the description.
    model->setQuery("weather");
    EXPECT_EQ(names(model->visibleProjects()), (QStringList{"tool"}));

    QFile::remove(paths[0] + "/pyproject.toml");
    model->reload();
    // The query stays in force across the reload. With the file gone the summary is gone too, and
    // nothing matches any more.
    EXPECT_TRUE(model->visibleProjects().isEmpty());
}

TEST_F(LauncherModelTest, DeletedFoldersAndRemovedProjectsLeaveTheList)
{
    const QStringList paths = openProjects({"kept", "gone", "forgotten"});
    QDir(paths[1]).removeRecursively();
    auto model = makeModel();
    EXPECT_EQ(names(model->projects()), (QStringList{"forgotten", "kept"}));
    // Removal goes through the callback to the store; the reload then reads the store afresh, so
    // the result does not depend on when a change notice arrives.
    model->removeProject(model->projects().at(0).bookmarkID);
    model->reload();
    EXPECT_EQ(names(model->projects()), (QStringList{"kept"}));
}

// A folder deleted while the launcher shows it: its row opens nothing (an
// open would make the folder again, empty) and the list drops it.
TEST_F(LauncherModelTest, ARowWhoseFolderWasDeletedMeanwhileOpensNothingAndLeaves)
{
    const QStringList paths = openProjects({"kept", "gone"});
    auto model = makeModel();
    ASSERT_EQ(names(model->projects()), (QStringList{"gone", "kept"}));
    QDir(paths[1]).removeRecursively();
    // The folder has to be checked at the moment of opening, as the model's list still holds it.
    // No reload is called here: the failed open itself must refresh the list.
    model->openProject(model->projects().at(0).url);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(paths[1]));
    EXPECT_EQ(names(model->projects()), (QStringList{"kept"}));
    // The remaining project still opens, so the refusal concerned only the deleted folder.
    model->openProject(model->projects().at(0).url);
    EXPECT_EQ(opened, (QStringList{model->projects().at(0).url}));
}

TEST(LauncherNewProject, ProjectNameFromFolderName)
{
    // Letters are lower-cased, beyond ASCII too, and digits and underscores stay. Any other
    // character becomes one hyphen without merging, so "x!!y" gives "x--y". Hyphens and
    // underscores are then stripped from both ends: "__init__" gives "init", while "- . -" is left
    // with nothing and takes the fallback name.
    const std::pair<QString, QString> cases[] = {
        {"My Python Project", "my-python-project"},
        {"Données Été", "données-été"},
        {"a.b c", "a-b-c"},
        {"__init__", "init"},
        {"- . -", "python-project"},
        {"", "python-project"},
        {"Проект_1", "проект_1"},
        {"x!!y", "x--y"},
    };
    for (const auto &[folder, name] : cases)
        EXPECT_EQ(QuelboProjectLauncherModel::pyprojectName(folder), name) << folder.toStdString();
}

TEST_F(LauncherModelTest, NewProjectWritesTheTemplatesAndOpensTheFolder)
{
    auto model = makeModel();
    std::optional<QString> offered;
    const QString userProjects = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Quelbo Projects";
    const QString target = userProjects + "/" + QuelboProjectLauncherModel::defaultNewProjectName;
    // Stands in for the folder dialog: it notes the folder the dialog would start in and answers
    // with a target that does not exist yet.
    model->newProjectPanel = [&](const std::optional<QString> &initialFolder) {
        offered = initialFolder;
        return target;
    };
    model->createNewPythonProject();
    // Beside the starter projects in the user's documents, made for the
    // dialog to open in; never among the application's own state.
    EXPECT_EQ(offered, userProjects);
    EXPECT_TRUE(QFileInfo(userProjects).isDir());
    EXPECT_TRUE(userProjects.startsWith(home.path() + "/"));
    EXPECT_FALSE(userProjects.startsWith(QuelboAppFolders::appSupportFolderURL->toLocalFile()));
    // Both files are compared byte for byte with the stored templates, so a change to a template
    // needs the same change in the test data.
    EXPECT_EQ(readFile(target + "/main.py"), readFile(QUELBO_TEST_DATA_DIR "/new-project/main.py"));
    EXPECT_EQ(readFile(target + "/pyproject.toml"), readFile(QUELBO_TEST_DATA_DIR "/new-project/pyproject.toml"));
    EXPECT_EQ(opened, QStringList{target});
}

TEST_F(LauncherModelTest, NewProjectKeepsFilesAlreadyThere)
{
    const QString folder = makeFolder("existing");
    writeFile(folder + "/main.py", "print('mine')\n");
    writeFile(folder + "/notes.txt", "keep\n");
    ASSERT_TRUE(QuelboProjectLauncherModel::writeNewProject(folder).has_value());
    // An existing main.py is left alone, while the missing pyproject.toml is still added and named
    // after the folder.
    EXPECT_EQ(readFile(folder + "/main.py"), "print('mine')\n");
    EXPECT_EQ(readFile(folder + "/notes.txt"), "keep\n");
    EXPECT_TRUE(readFile(folder + "/pyproject.toml").startsWith("[project]\nname = \"existing\"\n"));
}

// The folder New Python Project makes holds only what Quelbo wrote: it is
// trusted then. A folder that already held something may hold anything.
TEST_F(LauncherModelTest, NewProjectTrustsOnlyAFolderItMadeOrFoundEmpty)
{
    // Only a path: the folder does not exist, so writeNewProject has to make it. The next two
    // exist already, one empty and one with content.
    const QString made = home.path() + "/code/fresh";
    const QString empty = makeFolder("empty");
    const QString existing = makeFolder("cloned");
    // Git runs the command named by core.fsmonitor, so a folder that arrives with its own
    // configuration can start programs. That is why content found beforehand rules out trust.
    writeFile(existing + "/.git/config", "[core]\n\tfsmonitor = touch /tmp/x\n");
    for (const QString &folder : {made, empty, existing})
        ASSERT_TRUE(QuelboProjectLauncherModel::writeNewProject(folder).has_value());
    EXPECT_TRUE(QuelboProjectTrust::isTrusted(made));
    EXPECT_TRUE(QuelboProjectTrust::isTrusted(empty));
    EXPECT_FALSE(QuelboProjectTrust::isTrusted(existing));
}

TEST_F(LauncherModelTest, NewProjectWhereNoFolderCanBeMadeShowsTheAlertAndOpensNothing)
{
    // A plain file where the project's parent folder would have to be.
    writeFile(home.path() + "/blocked", "file\n");
    auto model = makeModel();
    QStringList alerts;
    // A path below a plain file cannot be created by any user, root included, so the failure does
    // not depend on permissions.
    model->newProjectPanel = [&](const std::optional<QString> &) { return home.path() + "/blocked/New"; };
    // Takes the place of the message box and keeps only the headline; the second text is ignored.
    model->failureAlert = [&](const QString &message, const QString &) { alerts.append(message); };
    model->createNewPythonProject();
    EXPECT_EQ(alerts, QStringList{"Quelbo could not create the project."});
    EXPECT_TRUE(opened.isEmpty());
}

TEST(LauncherPresentation, CountLine)
{
    using namespace QuelboProjectLauncherPresentation;
    // The numbers are the matches, the rows shown and the total. Without a query the rows are
    // counted, as in "6 of 8"; with one the matches are. A query of spaces takes the second form,
    // so the same 8, 6, 8 reads "8 of 8".
    EXPECT_EQ(countText("", 3, 3, 3), "3 available");
    EXPECT_EQ(countText("", 8, 6, 8), "6 of 8 · type to search all");
    EXPECT_EQ(countText("a", 2, 2, 8), "2 of 8");
    EXPECT_EQ(countText("  ", 8, 6, 8), "8 of 8");
    EXPECT_EQ(countText("", 0, 0, 0), "0 available");
}

TEST(LauncherPresentation, SelectionMovesStayInsideTheRows)
{
    using QuelboProjectLauncherPresentation::movedSelection;
    // The sum of index and step is clamped to the rows: 5 - 1 = 4 becomes 2 with three rows, and
    // -2 + 1 = -1 becomes 0. With no rows there is no valid index, and the old one comes back
    // unchanged.
    const struct {
        int index, step, rows, expected;
    } cases[] = {{0, -1, 3, 0}, {2, 1, 3, 2}, {0, 1, 3, 1}, {1, -1, 0, 1}, {5, -1, 3, 2}, {-2, 1, 3, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(movedSelection(c.index, c.step, c.rows), c.expected) << c.index << " " << c.step << " " << c.rows;
}

TEST(LauncherPresentation, AbbreviatedPathOnlyForTheHomeFolderItself)
{
    using QuelboProjectLauncherPresentation::abbreviatedPath;
    EXPECT_EQ(abbreviatedPath("/home/ann", "/home/ann"), "~");
    EXPECT_EQ(abbreviatedPath("/home/ann/code/x", "/home/ann"), "~/code/x");
    // The home path must end at a separator: "/home/anna" begins with "/home/ann" but is another
    // folder, so it stays whole.
    EXPECT_EQ(abbreviatedPath("/home/anna/x", "/home/ann"), "/home/anna/x");
    EXPECT_EQ(abbreviatedPath("/srv/x", "/home/ann"), "/srv/x");
}

TEST(LauncherPresentation, EmptyStates)
{
    using QuelboProjectLauncherPresentation::emptyState;
    // The query alone selects the text: an empty one speaks of having no projects at all, any
    // other is quoted back in the title. The function does not know whether rows exist, so the
    // caller decides when to show it.
    EXPECT_EQ(emptyState("").title, "No workspaces yet");
    EXPECT_EQ(emptyState("").message, "Open a folder and Quelbo will keep it here.");
    EXPECT_EQ(emptyState("").symbol, "rectangle.3.group");
    EXPECT_EQ(emptyState("zz").title, "No workspace matches “zz”");
    EXPECT_EQ(emptyState("zz").message, "Try part of a name, a description, or a path.");
    EXPECT_EQ(emptyState("zz").symbol, "magnifyingglass");
}
