/*
 * Tests how the checker is limited when a project has no configuration of its own for it. A scope
 * loaded from a rule file is given a project folder and a scratch folder and returns the checker's
 * arguments. An empty list leaves the project's configuration in charge; otherwise the list is
 * `-p` and the path of a configuration written under the scratch folder. Loading and building the
 * arguments can both fail, so their results are asserted before they are dereferenced.
 */
#include "libs/language_server/QuelboCheckerScope.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString rulePath = QStringLiteral(QUELBO_SOURCE_DIR "/apps/quelbo/resources/IDE-Toolchain/checker-limits.json");

// A failed open ends only this helper, not the test that called it. The file is closed when `file`
// goes out of scope, so the text is on disk before the caller goes on.
void write(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(CheckerScopeTest, OnlyTheCheckersOwnConfigurationCountsAsTheProjects)
{
    const auto scope = QuelboCheckerScope::load(rulePath);
    ASSERT_TRUE(scope) << scope.error().toStdString();
    struct Case {
        const char *name;
        const char *file;
        QByteArray text;
        bool configures;
    };
    // A configuration file counts even when empty, while pyproject.toml counts only through a real
    // table header. `[tool.pyright.defineConstant]` is enough, but `[tool.pyrightish]` merely
    // begins with the same letters.
    const QList<Case> cases{
        {"nothing", nullptr, {}, false},
        {"pyrightconfig.json", "pyrightconfig.json", "{}", true},
        {"empty pyrightconfig.json", "pyrightconfig.json", "", true},
        {"the table", "pyproject.toml", "[project]\nname = \"p\"\n\n[tool.pyright]\nstrict = [\"a\"]\n", true},
        {"a sub-table only", "pyproject.toml", "[tool.pyright.defineConstant]\nDEBUG = true\n", true},
        {"indented header", "pyproject.toml", "  [tool.pyright]\n", true},
        {"another tool's table", "pyproject.toml", "[tool.mypy]\nstrict = true\n", false},
        {"a longer name", "pyproject.toml", "[tool.pyrightish]\n", false},
        {"named in a comment", "pyproject.toml", "# see [tool.pyright] some day\n", false},
        {"named in a value", "pyproject.toml", "[project]\ndescription = \"[tool.pyright]\"\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that a file left by one cannot configure the next.
        QTemporaryDir project;
        if (c.file)
            write(project.filePath(QLatin1String(c.file)), c.text);
        EXPECT_EQ(scope->projectConfiguresChecker(project.path()), c.configures);
        QTemporaryDir scratch;
        const auto arguments = scope->commandLine(project.path(), scratch.path());
        ASSERT_TRUE(arguments);
        // The two answers must agree: for "another tool's table" the project configures nothing,
        // so the list must not be empty.
        EXPECT_EQ(arguments->isEmpty(), c.configures);
    }
}

TEST(CheckerScopeTest, TheLimitingConfigurationRootsTheCheckAtTheProject)
{
    const auto scope = QuelboCheckerScope::load(rulePath);
    ASSERT_TRUE(scope);
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("proj/src/pkg")));
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("scratch")));
    // The project and the scratch folder are siblings, which is why the exclusion expected below
    // starts with `../proj`.
    const QString project = home.filePath(QStringLiteral("proj"));
    const QString scratch = home.filePath(QStringLiteral("scratch"));

    const auto arguments = scope->commandLine(project, scratch);
    ASSERT_TRUE(arguments);
    ASSERT_EQ(arguments->size(), 2);
    EXPECT_EQ(arguments->first(), QStringLiteral("-p"));
    QFile file(arguments->at(1));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.fileName().startsWith(scratch));
    const QJsonObject written = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(written.value(QStringLiteral("typeCheckingMode")).toString(), QStringLiteral("off"));
    EXPECT_EQ(written.value(QStringLiteral("reportUndefinedVariable")).toString(), QStringLiteral("error"));
    EXPECT_EQ(written.value(QStringLiteral("executionEnvironments")).toArray().first()[QStringLiteral("root")].toString(), project);
    // The checker takes exclusions only relative to the configuration's folder.
    EXPECT_TRUE(written.value(QStringLiteral("exclude")).toArray().contains(QStringLiteral("../proj/**/.*")));
    // `proj/src` has no `__init__.py` yet, so it is the one search folder.
    EXPECT_EQ(written.value(QStringLiteral("extraPaths")).toArray(), QJsonArray{project + QStringLiteral("/src")});

    // A `src` that is a package itself is not a search folder.
    write(project + QStringLiteral("/src/__init__.py"), "");
    // The same scope is asked again, so the new `__init__.py` must be noticed without loading the
    // rule anew.
    const QJsonObject package = QJsonDocument::fromJson(scope->limitedConfiguration(project, scratch)).object();
    EXPECT_FALSE(package.contains(QStringLiteral("extraPaths")));
}

// The error must name the path, so that a broken installation can be told from its message.
TEST(CheckerScopeTest, AMissingRuleIsSaid)
{
    const auto scope = QuelboCheckerScope::load(QStringLiteral("/nonexistent/checker-limits.json"));
    ASSERT_FALSE(scope);
    EXPECT_TRUE(scope.error().contains(QStringLiteral("/nonexistent/checker-limits.json"))) << scope.error().toStdString();
}

} // namespace
