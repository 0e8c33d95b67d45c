// What an action still needs before it may start.
#include "apps/quelbo/workspace/run/QuelboProjectNeedCheck.h"

#include <gtest/gtest.h>

namespace {

using Action = QuelboProjectNeedAction;
using Need = QuelboProjectNeed;

// Marks pytest and coverage as available, so a test that wants either tool missing has to clear
// its flag on the returned snapshot. The remaining tool flags keep their defaults.
QuelboProjectSnapshot snapshotWith(QuelboInterpreterMode mode, bool venv, std::optional<QString> warning = std::nullopt)
{
    QuelboProjectSnapshot snapshot;
    snapshot.interpreterMode = mode;
    snapshot.virtualEnvironmentExists = venv;
    snapshot.interpreterWarning = warning;
    snapshot.projectToolStatus.pytestAvailable = true;
    snapshot.projectToolStatus.coverageAvailable = true;
    return snapshot;
}

// The mode passed here is the check's own and is separate from the one inside the snapshot. Most
// cases leave it embedded while the snapshot says helperVirtualEnvironment, and the expected
// results then follow the snapshot. Without a snapshot, this argument is the only mode the check
// has.
QuelboProjectNeedCheck check(bool helper, std::optional<QuelboProjectSnapshot> snapshot,
                             QuelboInterpreterMode projectMode = QuelboInterpreterMode::embedded)
{
    QuelboProjectNeedCheck c;
    c.helperAvailable = helper;
    c.snapshot = std::move(snapshot);
    c.interpreterMode = projectMode;
    // Says yes to every capability, so a need for the Helper can't come from the bundled toolchain
    // unless a test replaces this function.
    c.toolchainHas = [](QuelboToolchainCapability) { return true; };
    return c;
}

TEST(ProjectNeedTest, WhoNeedsTheHelper)
{
    EXPECT_EQ(check(false, std::nullopt).projectNeed(Action::run()), std::nullopt);
    EXPECT_EQ(check(false, std::nullopt, QuelboInterpreterMode::helperVirtualEnvironment).projectNeed(Action::run()),
              Need::helper("this run configuration"));
    // The profiler needs the Helper even in embedded mode with a toolchain that claims every
    // capability, unlike the plain run above.
    EXPECT_EQ(check(false, std::nullopt).projectNeed(Action::profiler()), Need::helper("the Python profiler"));
    auto noToolchain = check(false, std::nullopt);
    // Denies lint alone. Ruff then falls back to needing the Helper while tests still need
    // nothing, which shows that the answer depends on the capability the action uses.
    noToolchain.toolchainHas = [](QuelboToolchainCapability c) { return c != QuelboToolchainCapability::lint; };
    EXPECT_EQ(noToolchain.projectNeed(Action::projectTask(QuelboProjectTask::ruff)), Need::helper("Ruff Check"));
    EXPECT_EQ(noToolchain.projectNeed(Action::tests()), std::nullopt);
    // Ready when nothing is known yet and the Helper runs.
    EXPECT_EQ(check(true, std::nullopt).projectNeed(Action::coverage()), std::nullopt);
}

TEST(ProjectNeedTest, NeedsFoundInOutput)
{
    const QString missingPytest = QStringLiteral("ModuleNotFoundError: No module named 'pytest'");
    struct Case {
        const char *name;
        QuelboProjectNeedCheck check;
        QString output;
        std::optional<Need> need;
    };
    // The package list outranks the output: with "pytest 8.0" listed, a message that pytest is
    // missing yields no need.
    auto installed = check(true, snapshotWith(QuelboInterpreterMode::helperVirtualEnvironment, true));
    installed.installedPackages = {QStringLiteral("pytest 8.0")};
    auto withDeps = check(true, snapshotWith(QuelboInterpreterMode::helperVirtualEnvironment, true));
    // The optional status must be given a value before the next line reaches into it.
    withDeps.snapshot->dependencyStatus = QuelboDependencyStatus{};
    // The declared name and the imported one differ in spelling. 'my_lib.core' is cut to my_lib,
    // which normalizes to my-lib, and "My-Lib>=2" normalizes to the same. The expected need then
    // carries both missing entries, not just the one that matched.
    withDeps.snapshot->dependencyStatus->missingDependencies = {QStringLiteral("My-Lib>=2"), QStringLiteral("other")};
    // The snapshots here report pytest as available, so the tool and environment needs come from
    // the output text. The same pytest message leads to different needs: the environment when the
    // project is embedded or has an interpreter warning, the tool when its .venv is usable or
    // nothing is known, and the Helper when that isn't running.
    const QList<Case> cases = {
        {"helper phrase wins", check(true, std::nullopt), QStringLiteral("Quelbo Helper IS NOT RUNNING"),
         Need::helper("project tests")},
        {"installed tool", installed, missingPytest, std::nullopt},
        {"embedded mode needs the environment", check(true, snapshotWith(QuelboInterpreterMode::embedded, false)),
         missingPytest, Need::environment()},
        {"warning needs the environment",
         check(true, snapshotWith(QuelboInterpreterMode::custom, true, QStringLiteral("bad"))), missingPytest,
         Need::environment()},
        {"venv project gets the tool", check(true, snapshotWith(QuelboInterpreterMode::helperVirtualEnvironment, true)),
         missingPytest, Need::tool("pytest", "pytest")},
        {"no snapshot keeps the tool", check(true, std::nullopt), missingPytest, Need::tool("pytest", "pytest")},
        {"declared dependency, whole list", withDeps, QStringLiteral("No module named 'my_lib.core'"),
         Need::dependencies({"My-Lib>=2", "other"})},
        {"nothing found", check(true, std::nullopt), QStringLiteral("all good"), std::nullopt},
        {"no helper turns any need into the helper", check(false, std::nullopt), missingPytest,
         Need::helper("project tests")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.check.projectNeed(Action::tests(), c.output), c.need) << c.name;
}

TEST(ProjectNeedTest, SnapshotNeedsWithoutOutput)
{
    auto missingCoverage = check(true, snapshotWith(QuelboInterpreterMode::helperVirtualEnvironment, true));
    missingCoverage.snapshot->projectToolStatus.coverageAvailable = false;
    EXPECT_EQ(missingCoverage.projectNeed(Action::coverage()), Need::tool("coverage", "coverage.py"));
    // Coverage is still marked missing from the step above, so two tools are now absent at once.
    // Pytest is expected to be named first, and coverage.py is not mentioned.
    missingCoverage.snapshot->projectToolStatus.pytestAvailable = false;
    missingCoverage.projectTestFileCount = 2;
    EXPECT_EQ(missingCoverage.projectNeed(Action::coverage()), Need::tool("pytest", "pytest"));
    // A tool need in an embedded project becomes the environment need.
    auto embedded = check(true, snapshotWith(QuelboInterpreterMode::embedded, false));
    embedded.snapshot->projectToolStatus.pytestAvailable = false;
    EXPECT_EQ(embedded.projectNeed(Action::tests()), Need::environment());
    auto package = check(true, snapshotWith(QuelboInterpreterMode::helperVirtualEnvironment, true));
    // No flag for the build tool is set on the snapshot, so the package list decides: empty means
    // the tool is needed, and adding "build 1.0" clears the need on the same object.
    EXPECT_EQ(package.projectNeed(Action::projectTask(QuelboProjectTask::package)), Need::tool("build", "Build"));
    package.installedPackages = {QStringLiteral("build 1.0")};
    EXPECT_EQ(package.projectNeed(Action::projectTask(QuelboProjectTask::package)), std::nullopt);
}

TEST(ProjectNeedTest, NamesAndModules)
{
    EXPECT_EQ(QuelboProjectNeedCheck::normalizedPackageName("Typing_Extensions>=4.0"), "typing-extensions");
    // Nothing is left once the version part is cut off, so the input comes back unchanged instead
    // of as an empty name.
    EXPECT_EQ(QuelboProjectNeedCheck::normalizedPackageName("==="), "===");
    // Only the top-level module counts, in lower case: 'PIL.Image' gives pil.
    EXPECT_EQ(QuelboProjectNeedCheck::missingModuleName("No module named 'PIL.Image'"), "pil");
    // Backticks work as quotes too, and hyphen and underscore both survive, because unifying them
    // is left to normalizedPackageName.
    EXPECT_EQ(QuelboProjectNeedCheck::missingModuleName("ModuleNotFoundError: No module named `a-b_c`!"), "a-b_c");
    EXPECT_EQ(QuelboProjectNeedCheck::missingModuleName("ModuleNotFoundError"), std::nullopt);
    // Only dots stand between the quotes, so there is no top-level name to return and the result
    // is empty, not an empty string.
    EXPECT_EQ(QuelboProjectNeedCheck::missingModuleName("no module named '..'"), std::nullopt);
}

} // namespace
