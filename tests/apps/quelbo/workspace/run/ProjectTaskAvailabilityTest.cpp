// Whether a project task may start, by the one rule the overview's buttons,
// the strip's task menu and the Run menu follow.
#include "apps/quelbo/workspace/run/QuelboProjectTaskAvailability.h"

#include <gtest/gtest.h>

namespace {

using Task = QuelboProjectTask;
namespace Availability = QuelboProjectTaskAvailability;

// A project in its ready .venv with the Helper running and every tool there.
QuelboProjectSnapshot readyProject()
{
    QuelboProjectSnapshot s;
    s.projectName = "app";
    s.projectPath = QString("/work/app");
    s.interpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;
    // Copied after interpreterMode is set, so both agree. needsOf reads this field, so a test that
    // changes the mode has to change both.
    s.configuredInterpreterMode = s.interpreterMode;
    s.helperAvailable = true;
    s.virtualEnvironmentExists = true;
    // A reference into s, so the flags below land in the snapshot that is returned.
    auto &tools = s.projectToolStatus;
    // The tool flags count only once this is set: a snapshot with pytestAvailable true but this
    // false still has Test refused.
    tools.toolsInspected = true;
    tools.pytestAvailable = tools.ruffAvailable = tools.mypyAvailable = tools.pyrightAvailable = true;
    return s;
}

// With false, compile is the only capability left. The second function supplies the sentence that
// the refusal is expected to repeat word for word.
QuelboToolchainFacts toolchainWith(bool everything)
{
    return {[everything](QuelboToolchainCapability c) { return everything || c == QuelboToolchainCapability::compile; },
            [](QuelboToolchainCapability) { return QString("The bundled toolchain cannot do that."); }};
}

// Derives the run side's view from the same snapshot, so the two agree about the Helper and the
// mode. Its toolchain says yes to everything, whatever toolchainWith was given, so a caller
// testing a limited toolchain must replace that function.
QuelboProjectNeedCheck needsOf(const QuelboProjectSnapshot &snapshot, QStringList installed = {"pytest 8.0", "ruff 0.4"})
{
    QuelboProjectNeedCheck needs;
    needs.helperAvailable = snapshot.helperAvailable;
    needs.snapshot = snapshot;
    needs.installedPackages = installed;
    needs.interpreterMode = snapshot.configuredInterpreterMode;
    needs.toolchainHas = [](QuelboToolchainCapability) { return true; };
    return needs;
}

} // namespace

// Each snapshot is a copy of the ready project with one condition changed, so a refusal can be
// traced to that condition. The table then pairs it with an activity, a toolchain and the presence
// or absence of the run side's view.
TEST(ProjectTaskAvailabilityTest, OneRuleForEveryTask)
{
    const QuelboProjectSnapshot ready = readyProject();
    QuelboProjectSnapshot missingDependency = ready;
    missingDependency.dependencyStatus = QuelboDependencyStatus{};
    missingDependency.dependencyStatus->missingDependencies = {"flask"};
    QuelboProjectSnapshot toolsUnknown = ready;
    toolsUnknown.projectToolStatus.toolsInspected = false;
    // Only the snapshot's flag is cleared. needsOf still lists pytest 8.0 as installed, yet Test
    // is expected to be refused, so the listed package does not override the flag here.
    QuelboProjectSnapshot noPytest = ready;
    noPytest.projectToolStatus.pytestAvailable = false;
    QuelboProjectSnapshot noVenv = ready;
    noVenv.virtualEnvironmentExists = false;
    // Losing the Helper alone would leave a project that still relies on its .venv, so both mode
    // fields move to embedded as well. Whether Ruff may start then depends on the bundled
    // toolchain.
    QuelboProjectSnapshot noHelper = ready;
    noHelper.helperAvailable = false;
    noHelper.interpreterMode = QuelboInterpreterMode::embedded;
    noHelper.configuredInterpreterMode = QuelboInterpreterMode::embedded;
    QuelboProjectStatusActivity installing;
    installing.isInstallingProjectDependencies = true;

    struct Case {
        const char *name;
        std::optional<QuelboProjectSnapshot> snapshot;
        QuelboProjectStatusActivity activity;
        // When false, the inputs carry no needs. The missing flask dependency then goes unnoticed
        // and Test is allowed, whereas the same snapshot with needs is refused.
        bool runSideKnown;
        bool bundledEverything;
        Task task;
        std::optional<QString> refusal;
    };
    const Case cases[] = {
        {"loading", std::nullopt, {}, true, true, Task::compile, QString("Loading project task status.")},
        {"ready", ready, {}, true, true, Task::test, std::nullopt},
        // The fault users met: the snapshot alone offered Test, the run side refused it.
        {"declared dependency missing", missingDependency, {}, true, true, Task::test,
         QString("Install the project dependencies: flask.")},
        {"same, without the run side's view", missingDependency, {}, false, true, Task::test, std::nullopt},
        {"tools not listed yet", toolsUnknown, {}, true, true, Task::test,
         QString("The project environment's tools have not been listed yet. Create the project .venv, or refresh the project status.")},
        {"tools not listed, Build needs none", toolsUnknown, {}, true, true, Task::compile, std::nullopt},
        {"tool missing", noPytest, {}, true, true, Task::test, QString("Install pytest in the active project environment before continuing.")},
        {"no .venv", noVenv, {}, true, true, Task::ruff, QString("Create the project .venv before running project tasks.")},
        {"installing", ready, installing, true, true, Task::mypy, QString("Wait for dependency installation before running project tasks.")},
        {"no Helper, bundled toolchain has it", noHelper, {}, true, true, Task::ruff, std::nullopt},
        {"no Helper, bundled toolchain lacks it", noHelper, {}, true, false, Task::ruff, QString("The bundled toolchain cannot do that.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The needs start empty and are filled in below only for rows that ask for them.
        Availability::Inputs inputs{c.snapshot, c.activity, toolchainWith(c.bundledEverything), std::nullopt};
        // The loading row has runSideKnown set but no snapshot, so the second condition keeps the
        // empty optional from being dereferenced.
        if (c.runSideKnown && c.snapshot)
            inputs.needs = needsOf(*c.snapshot);
        // needsOf answered yes to every capability, which would contradict a limited toolchain, so
        // its function is swapped for the matching one. The needs are already filled here because
        // the block above tests the same first two conditions.
        if (c.runSideKnown && c.snapshot && !c.bundledEverything)
            inputs.needs->toolchainHas = toolchainWith(false).isAvailable;
        EXPECT_EQ(Availability::refusal(c.task, inputs), c.refusal);
    }
}

TEST(ProjectTaskAvailabilityTest, ReasonLinesSayEachReasonOnce)
{
    // The expected lines come in this order, so moving mypy behind analyze would swap the two
    // lines at the end of the test.
    const QList<Task> offered = {Task::compile, Task::test, Task::ruff, Task::mypy, Task::analyze};
    QuelboProjectSnapshot ready = readyProject();
    // Everything may start: nothing to say.
    EXPECT_TRUE(Availability::reasonLines(offered, {ready, {}, toolchainWith(true), needsOf(ready)}).isEmpty());

    // One reason for all of them is said alone.
    QuelboProjectSnapshot noVenv = ready;
    noVenv.virtualEnvironmentExists = false;
    // All five tasks share one reason, so a single line without a task name in front is expected.
    // Compile is held back too, although it can start when the tools are merely not listed yet.
    EXPECT_EQ(Availability::reasonLines(offered, {noVenv, {}, toolchainWith(true), needsOf(noVenv)}),
              QStringList{"Create the project .venv before running project tasks."});

    // Some tasks refused: each reason once, with the tasks it holds back.
    QuelboProjectSnapshot someTools = ready;
    // Mypy Check depends on the first flag and Analyze Project on the second, so two tasks are
    // refused for different reasons while the other three may start. Each line therefore begins
    // with its task's name.
    someTools.projectToolStatus.mypyAvailable = false;
    someTools.projectToolStatus.pyrightAvailable = false;
    // Passing no needs leaves the snapshot and the toolchain to decide, which is enough to find
    // both missing tools.
    EXPECT_EQ(Availability::reasonLines(offered, {someTools, {}, toolchainWith(true), std::nullopt}),
              (QStringList{"Mypy Check: Install Mypy in the active project environment before continuing.",
                           "Analyze Project: Install Pyright in the active project environment before continuing."}));
}
