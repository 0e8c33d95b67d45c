#include "apps/quelbo/workspace/services/QuelboServicesRules.h"

#include <gtest/gtest.h>

using namespace QuelboServicesRules;
using QuelboHelperWire::GitChange;

namespace {

const QString invalidInput = QStringLiteral("Enter an HTTP(S) package index URL without embedded credentials.");

TEST(PackageSourcesRules, TypedSourcesAreNormalisedOrRefusedWithTheirMessage)
{
    const QStringList existing{QStringLiteral("https://mirror.example.com/simple")};
    struct Case {
        const char *typed;
        std::optional<const char *> stored;
        std::optional<QString> refusal;
    };
    const Case cases[] = {
        {"  https://Packages.Example.com/simple/ \n", "https://Packages.Example.com/simple", {}},
        {"https://idx.example.com/simple///", "https://idx.example.com/simple", {}},
        {"https://idx.example.com/simple?x=1#top", "https://idx.example.com/simple?x=1", {}},
        {"http://pypi.org/simple", "http://pypi.org/simple", {}},
        {"https://PYPI.ORG/simple/", {}, QStringLiteral("PyPI is already the default package source.")},
        {"https://PyPI.org/Simple", {}, QStringLiteral("PyPI is already the default package source.")},
        {"https://MIRROR.example.com/simple/", {}, QStringLiteral("This package source is already configured.")},
        {"HTTPS://idx.example.com/simple", {}, invalidInput},
        {"ftp://idx.example.com/simple", {}, invalidInput},
        {"https://user@idx.example.com/simple", {}, invalidInput},
        {"https://user:token@idx.example.com/simple", {}, invalidInput},
        {"idx.example.com/simple", {}, invalidInput},
        {"https:///simple", {}, invalidInput},
        {"https://-idx.example.com/simple", {}, invalidInput},
        {"   ", {}, invalidInput},
        {"", {}, invalidInput},
    };
    for (const Case &c : cases) {
        const auto result = normalizedPackageRepository(QString::fromUtf8(c.typed), existing);
        if (c.stored) {
            ASSERT_TRUE(result.has_value()) << c.typed << ": " << result.error().toStdString();
            EXPECT_EQ(*result, QString::fromUtf8(*c.stored)) << c.typed;
        } else {
            ASSERT_FALSE(result.has_value()) << c.typed;
            EXPECT_EQ(result.error(), *c.refusal) << c.typed;
        }
    }
}

TEST(PackageSourcesRules, SourcesSortAsFileBrowsersOrderNames)
{
    EXPECT_EQ(sortedPackageRepositories({QStringLiteral("https://z.example.com"), QStringLiteral("https://b10.example.com"),
                                         QStringLiteral("https://B2.example.com")}),
              (QStringList{QStringLiteral("https://B2.example.com"), QStringLiteral("https://b10.example.com"),
                           QStringLiteral("https://z.example.com")}));
}

TEST(VersionControlRules, RepositoryAndRevisionBecomeOnePipRequirement)
{
    const QString urlRefusal = QStringLiteral("Use an HTTPS or SSH Git repository URL.");
    const QString revisionRefusal = QStringLiteral("The revision may contain letters, numbers, dots, slashes, underscores and dashes.");
    struct Case {
        const char *url;
        const char *revision;
        std::optional<const char *> requirement;
        std::optional<QString> refusal;
        std::optional<const char *> shown = {}; // the status line's name, when not the trimmed URL
    };
    const Case cases[] = {
        {" git+https://github.com/o/r.git ", " v1.2 ", "git+https://github.com/o/r.git@v1.2", {}},
        {"https://github.com/o/r.git", "", "git+https://github.com/o/r.git", {}},
        {"ssh://git@example.com/o/r.git", "  ", "git+ssh://git@example.com/o/r.git", {}},
        {"https://github.com/o/r.git", "feature/x_1", "git+https://github.com/o/r.git@feature/x_1", {}},
        // pip needs the token; the status line never shows it.
        {"https://me:s3cret@github.com/o/r.git", "", "git+https://me:s3cret@github.com/o/r.git", {}, "https://github.com/o/r.git"},
        {"ssh://git:pw@example.com/o/r.git", "", "git+ssh://git:pw@example.com/o/r.git", {}, "ssh://git@example.com/o/r.git"},
        {"http://github.com/o/r.git", "", {}, urlRefusal},
        {"git@github.com:o/r.git", "", {}, urlRefusal},
        {"HTTPS://github.com/o/r.git", "", {}, urlRefusal},
        // A host or revision that reads as an option never reaches git.
        {"ssh://-oProxyCommand=touch%20x/r", "", {}, urlRefusal},
        {"git+ssh://git@-oProxyCommand=x/r", "", {}, urlRefusal},
        {"https://github.com/o/r.git", "--upload-pack=x", {}, revisionRefusal},
        {"https://github.com/o/r.git", "v 1", {}, revisionRefusal},
        {"https://github.com/o/r.git", "main~1", {}, revisionRefusal},
    };
    for (const Case &c : cases) {
        const auto install = versionControlInstall(QString::fromUtf8(c.url), QString::fromUtf8(c.revision));
        if (c.requirement) {
            ASSERT_TRUE(install.has_value()) << c.url << ": " << install.error().toStdString();
            EXPECT_EQ(install->requirement, QString::fromUtf8(*c.requirement));
            EXPECT_EQ(install->displayName, c.shown ? QString::fromUtf8(*c.shown) : QString::fromUtf8(c.url).trimmed());
        } else {
            ASSERT_FALSE(install.has_value()) << c.url << " " << c.revision;
            EXPECT_EQ(install.error(), *c.refusal) << c.url << " " << c.revision;
        }
    }
}

TEST(StatusTexts, CountsArePinnedAsWritten)
{
    EXPECT_EQ(packagesFoundStatus(1), QStringLiteral("Found 1 PyPI package."));
    EXPECT_EQ(packagesFoundStatus(2), QStringLiteral("Found 2 PyPI packages."));
    EXPECT_EQ(gitStatusSummary(1, 4), QStringLiteral("Resolve 1 conflicted file before committing"));
    EXPECT_EQ(gitStatusSummary(3, 3), QStringLiteral("Resolve 3 conflicted files before committing"));
    EXPECT_EQ(gitStatusSummary(0, 1), QStringLiteral("1 changed files"));
    EXPECT_EQ(gitStatusSummary(0, 12), QStringLiteral("12 changed files"));
    EXPECT_EQ(gitStatusSummary(0, 0), QStringLiteral("Working tree clean"));
    EXPECT_EQ(dockerConnectedStatus(3, 12), QStringLiteral("Docker is connected \u00B7 3 containers \u00B7 12 images"));
    EXPECT_EQ(dockerConnectedStatus(0, 1), QStringLiteral("Docker is connected \u00B7 0 containers \u00B7 1 images"));
    EXPECT_EQ(trimmedOrFallback(QStringLiteral(" \n\t"), QStringLiteral("Push completed")), QStringLiteral("Push completed"));
    EXPECT_EQ(trimmedOrFallback(QStringLiteral("\nok \n"), QStringLiteral("Push completed")), QStringLiteral("ok"));
    EXPECT_EQ(lastPathComponent(QStringLiteral("src/app/main.py")), QStringLiteral("main.py"));
}

TEST(GitStatusRules, ChangeClassesFollowThePorcelainColumns)
{
    struct Case {
        const char *code;
        bool conflicted;
        bool staged;
    };
    for (const Case &c : {Case{"UU", true, false}, Case{"AA", true, false}, Case{"DD", true, false}, Case{"AU", true, false},
                          Case{"UD", true, false}, Case{"A ", false, true}, Case{"R ", false, true}, Case{"MM", false, true},
                          Case{" D", false, false}, Case{"??", false, false}, Case{"", false, false}}) {
        const GitChange change{QString::fromUtf8(c.code), QStringLiteral("f.py"), std::nullopt};
        EXPECT_EQ(change.isConflicted(), c.conflicted) << c.code;
        EXPECT_EQ(isStagedChange(change), c.staged) << c.code;
    }
}

TEST(GitStatusRules, AReplyReselectsStagedPathsAndNeverAConflict)
{
    const QList<GitChange> reply{{QStringLiteral("UU"), QStringLiteral("a.py"), {}},
                                 {QStringLiteral("M "), QStringLiteral("b.py"), {}},
                                 {QStringLiteral(" M"), QStringLiteral("c.py"), {}},
                                 {QStringLiteral("??"), QStringLiteral("d.py"), {}},
                                 {QStringLiteral("UU"), QStringLiteral("0.py"), {}}};
    // A ticked path that is no longer changed leaves; a ticked conflict is dropped.
    const auto publication = gitStatusPublication(reply, {QStringLiteral("d.py"), QStringLiteral("gone.py"), QStringLiteral("a.py")});
    EXPECT_EQ(publication.selectedPaths, (QSet<QString>{QStringLiteral("b.py"), QStringLiteral("d.py")}));
    EXPECT_EQ(publication.conflictPaths, (QStringList{QStringLiteral("0.py"), QStringLiteral("a.py")}));
    EXPECT_EQ(publication.changedPaths.size(), 5);
}

TEST(GitStatusRules, SelectAllTicksEveryChangeButTheConflicts)
{
    const QList<GitChange> changes{{QStringLiteral(" M"), QStringLiteral("edited.py"), {}},
                                   {QStringLiteral("UU"), QStringLiteral("both.py"), {}},
                                   {QStringLiteral("AA"), QStringLiteral("added.py"), {}},
                                   {QStringLiteral("DD"), QStringLiteral("deleted.py"), {}},
                                   {QStringLiteral("??"), QStringLiteral("new.py"), {}}};
    EXPECT_EQ(selectableGitPaths(changes), (QSet<QString>{QStringLiteral("edited.py"), QStringLiteral("new.py")}));
}

TEST(GitStatusRules, TheCommitStagesAndUnstagesToMatchTheSelection)
{
    const QList<GitChange> changes{{QStringLiteral("??"), QStringLiteral("new.py"), {}},
                                   {QStringLiteral(" M"), QStringLiteral("edited.py"), {}},
                                   {QStringLiteral("MM"), QStringLiteral("both.py"), {}},
                                   {QStringLiteral("A "), QStringLiteral("added.py"), {}},
                                   {QStringLiteral("UU"), QStringLiteral("conflict.py"), {}}};
    const auto plan = gitCommitPlan(changes, {QStringLiteral("new.py"), QStringLiteral("edited.py"), QStringLiteral("both.py"),
                                              QStringLiteral("conflict.py")});
    EXPECT_EQ(plan.stage, (QStringList{QStringLiteral("new.py"), QStringLiteral("edited.py")}));
    EXPECT_EQ(plan.unstage, QStringList{QStringLiteral("added.py")});
    const auto nothing = gitCommitPlan(changes, {});
    EXPECT_TRUE(nothing.stage.isEmpty());
    EXPECT_EQ(nothing.unstage, (QStringList{QStringLiteral("both.py"), QStringLiteral("added.py")}));
}

TEST(GitStatusRules, AFileFindsItsChangeUnderEitherPathAndAnyCase)
{
    const QList<GitChange> changes{{QStringLiteral("R "), QStringLiteral("new/name.py"), QStringLiteral("old/name.py")},
                                   {QStringLiteral(" M"), QStringLiteral("src/app.py"), {}}};
    EXPECT_EQ(gitChangeForPath(changes, QStringLiteral("old/name.py"))->path, QStringLiteral("new/name.py"));
    EXPECT_EQ(gitChangeForPath(changes, QStringLiteral("Src/App.py"))->path, QStringLiteral("src/app.py"));
    EXPECT_EQ(gitChangeForPath(changes, QStringLiteral("OLD/Name.py"))->path, QStringLiteral("new/name.py"));
    EXPECT_FALSE(gitChangeForPath(changes, QStringLiteral("other.py")));
}

TEST(DockerRules, TheSelectionSurvivesOnlyWhileItsContainerIsListed)
{
    QuelboHelperWire::DockerContainer first, second;
    first.id = QStringLiteral("aaa");
    second.id = QStringLiteral("bbb");
    EXPECT_EQ(repairedContainerSelection(QStringLiteral("bbb"), {first, second}), QStringLiteral("bbb"));
    EXPECT_EQ(repairedContainerSelection(QStringLiteral("gone"), {first, second}), QStringLiteral("aaa"));
    EXPECT_EQ(repairedContainerSelection(std::nullopt, {second}), QStringLiteral("bbb"));
    EXPECT_FALSE(repairedContainerSelection(QStringLiteral("aaa"), {}));
}

} // namespace
