// Every view a user reads, in a real project window over a temporary
// project with the stand-in Helper and the embedded interpreter: at the
// window's first size, at its smallest, and (the `.scaled` tests) at a scale
// of 1.5. Each state is photographed into build/gallery/ and judged by
// ViewChecks: nothing cut, nothing outside its window, lists with room.
// The screen is the offscreen platform's, 1600 by 1000 pixels, at a scale
// of 1 or 1.5 as the run's screen file says.
#include "GallerySupport.h"

#include "apps/quelbo/learn/views/QuelboLearnPanel.h"
#include "apps/quelbo/project/QuelboProjectStore.h"

#include <QProcess>
#include <QTabBar>

#include <gtest/gtest.h>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

TEST_F(ViewsGallery, TheProjectWindowStartsOnTheScreen)
{
    QuelboProjectWindow another(session);
    another.show();
    settle(300);
    EXPECT_TRUE(another.screen()->availableGeometry().contains(another.frameGeometry()))
        << another.frameGeometry().width() << "\u00D7" << another.frameGeometry().height();
    EXPECT_EQ(ViewChecks::offScreen({&another}), QStringList());
}

TEST_F(ViewsGallery, RunPanelMessagesAndTheConsole)
{
    workspaceParts(model()).layoutModel.dockPanel(QuelboResultsSurface::run);
    execution().runCurrentFile();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().run().isRunning; }, 60000));
    judgeAtBothSizes(*window, QStringLiteral("run"), firstSize);

    workspaceParts(model()).layoutModel.dockPanel(QuelboResultsSurface::console);
    execution().console().runSelectedFileInConsole();
    QTest::qWaitFor([&] { return !workspaceParts(model()).terminalsModel.state(QuelboResultsSurface::console).executionRunning; }, 60000);
    judgeAtBothSizes(*window, QStringLiteral("console"), firstSize);
    execution().console().stopPythonConsole();
}

// Paused at a breakpoint, with the visual debugger and, without its
// adapter, with the console debugger: the header's state, breakpoints, Call
// stack and Locals whole in the compact header of a narrow dock and the wide
// one of a wide dock; maximised, the dock takes its share of the taller window.
TEST_F(ViewsGallery, ThePausedDebuggers)
{
    if (!helperStarted)
        GTEST_SKIP() << "the stand-in Helper did not start";
    const QUrl forecast = QUrl::fromLocalFile(project + "/forecast.py");
    const struct {
        const char *name;
        bool withoutAdapter;
    } debuggers[] = {{"debugger", false}, {"debugger-console", true}};
    for (const auto &debugger : debuggers) {
        SCOPED_TRACE(debugger.name);
        workspaceParts(model()).editorTabs.openFile(forecast);
        settle(1000);
        workspaceParts(model()).projectSettingsModel.setUsesCurrentSelectedFileRunConfiguration(true);
        workspaceParts(model()).bookmarksModel.toggleBreakpoint(forecast, 4);
        workspaceParts(model()).layoutModel.dockPanel(QuelboResultsSurface::debug);
        withoutDebugAdapter = debugger.withoutAdapter;
        execution().debugging().startDebugging();
        const bool paused = QTest::qWaitFor([&] {
            if (debugger.withoutAdapter)
                return model().run().debugLocation && model().run().debugLocation->line == 4;
            return workspaceParts(model()).debugger.isPaused() && !workspaceParts(model()).debugger.variables().isEmpty();
        }, 60000);
        withoutDebugAdapter = false;
        ASSERT_TRUE(paused) << workspaceParts(model()).terminalsModel.output(QuelboResultsSurface::debug).toStdString();
        settle(800);
        const QString name = QString::fromLatin1(debugger.name);
        judgeAtBothSizes(*window, name, firstSize);
        window->resize(window->screen()->availableGeometry().size() - (window->frameGeometry().size() - window->size()));
        judge(*window, name + QStringLiteral("-maximised"));
        window->resize(firstSize);
        settle(200);
        execution().stopExecution();
        workspaceParts(model()).bookmarksModel.toggleBreakpoint(forecast, 4);
        settle(500);
    }
}

TEST_F(ViewsGallery, SidePanelsAndTheRightColumn)
{
    workspaceParts(model()).layoutModel.showToolWindow(QuelboToolWindowID::bookmarks);
    judgeAtBothSizes(*window, QStringLiteral("bookmarks"), firstSize);
    workspaceParts(model()).layoutModel.showToolWindow(QuelboToolWindowID::git);
    judgeAtBothSizes(*window, QStringLiteral("git"), firstSize);
    for (const auto &[surface, name] : {std::pair{QuelboRightColumnSurface::services, "services"},
                                        std::pair{QuelboRightColumnSurface::ollama, "ollama"},
                                        std::pair{QuelboRightColumnSurface::assistant, "assistant"}}) {
        workspaceParts(model()).layoutModel.showRightColumn(surface);
        settle(1500);
        judgeAtBothSizes(*window, QString::fromLatin1(name), firstSize);
    }
}

// Learn with a lesson open in the editor: the panel's rows and the
// lesson's tab, whose title is the tab's point.
TEST_F(ViewsGallery, LearnWithALessonOpen)
{
    workspaceParts(model()).layoutModel.showToolWindow(QuelboToolWindowID::learn);
    QuelboLearnPanel *learn = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        learn = window->findChild<QuelboLearnPanel *>();
        return learn && learn->isVisible() && !learn->courses().isEmpty() && !learn->courses().first().lessons.isEmpty();
    }, 10000));
    workspaceParts(model()).editorTabs.openFile(learn->courses().first().lessons.first().url);
    settle(1500);
    judgeAtBothSizes(*window, QStringLiteral("learn-lesson"), firstSize);
    workspaceParts(model()).layoutModel.showToolWindow(QuelboToolWindowID::project);
    settle(300);
}

TEST_F(ViewsGallery, DialogsFitAndKeepTheirButtons)
{
    workspaceParts(model()).projectSettingsModel.presentProjectSettings(QuelboProjectSettingsSection::interpreter);
    QuelboProjectSettingsDialog *settings = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        settings = window->findChild<QuelboProjectSettingsDialog *>();
        return settings && settings->isVisible() && settings->settingsView();
    }, 30000));
    settle(800);
    // Every section at the sheet's first size and at its least.
    const QSize settingsSize = settings->size();
    auto *sections = settings->findChild<QTabBar *>();
    ASSERT_NE(sections, nullptr);
    for (int section = 0; section < sections->count(); ++section) {
        sections->setCurrentIndex(section);
        judgeAtBothSizes(*settings, QStringLiteral("project-settings-") + sections->tabText(section).toLower(), settingsSize);
    }
    EXPECT_EQ(ViewChecks::offScreen({settings}), QStringList());
    settings->reject();
    settle(300);

    // The run configurations, one with a script deep in the project.
    write(project + "/reports/weekly/generate_weather_summary_report.py", "print('summary')\n");
    QuelboRunConfiguration deep;
    deep.id = QStringLiteral("summary");
    deep.name = QStringLiteral("Weekly summary");
    deep.scriptRelativePath = QStringLiteral("reports/weekly/generate_weather_summary_report.py");
    workspaceParts(model()).project.projectStore().setRunConfigurations({deep}, deep.id);
    workspaceParts(model()).projectSettingsModel.editRunConfigurations();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        settings = window->findChild<QuelboProjectSettingsDialog *>();
        return settings && settings->isVisible() && settings->settingsView();
    }, 30000));
    settle(800);
    judgeAtBothSizes(*settings, QStringLiteral("run-configurations"), settings->size());
    settings->reject();
    workspaceParts(model()).projectSettingsModel.setUsesCurrentSelectedFileRunConfiguration(true);
    settle(300);

    QuelboProjectStatusHost::ofProjectWindow(window, *session).openProjectOverview(window);
    QWidget *overview = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == QStringLiteral("Project Overview"))
                overview = top;
        return overview != nullptr;
    }, 10000));
    judgeAtBothSizes(*overview, QStringLiteral("project-overview"), overview->size());
    EXPECT_EQ(ViewChecks::offScreen({overview}), QStringList());
    overview->close();

    QuelboSettingsWindow &preferences = QuelboSettingsWindow::shared();
    preferences.present();
    settle(500);
    EXPECT_LT(preferences.minimumWidth(), preferences.maximumWidth()) << "the Settings window can be resized";
    const QSize preferencesSize = preferences.size();
    for (const QuelboSettingsSection section : QuelboSettingsSections::sidebar()) {
        preferences.selectSection(section);
        settle(600); // a pane reads its state as it opens
        judgeAtBothSizes(preferences, QStringLiteral("settings-") + QuelboSettingsSections::rawValue(section), preferencesSize);
    }
    EXPECT_EQ(ViewChecks::offScreen({&preferences}), QStringList());
    preferences.close();

    QuelboAssistantPanelWindow *chat = QuelboAssistantPanelWindow::showBeside(window, *session);
    ASSERT_NE(chat, nullptr);
    settle(1500);
    judgeAtBothSizes(*chat, QStringLiteral("chat"), chat->size());
    EXPECT_EQ(ViewChecks::offScreen({chat}), QStringList());
    chat->close();
}

// A rebase stopped at a conflict: the commit panel's banner with its
// buttons in the narrow side column, each whole.
TEST_F(ViewsGallery, TheRebaseBannerInTheCommitPanel)
{
    const auto git = [](const QStringList &arguments) {
        QProcess process;
        process.setWorkingDirectory(project);
        process.start(QStringLiteral("git"),
                      QStringList{"-c", "user.name=Gallery", "-c", "user.email=gallery@example.org", "-c", "init.defaultBranch=main"} + arguments);
        process.waitForFinished(30000);
        return process.exitCode();
    };
    ASSERT_EQ(git({"init", "-q"}), 0);
    ASSERT_EQ(git({"add", "-A"}), 0);
    ASSERT_EQ(git({"commit", "-qm", "Start the report"}), 0);
    ASSERT_EQ(git({"checkout", "-qb", "feature"}), 0);
    write(project + "/main.py", "print('Running the feature report')\n");
    ASSERT_EQ(git({"commit", "-qam", "Name the feature"}), 0);
    ASSERT_EQ(git({"checkout", "-q", "main"}), 0);
    write(project + "/main.py", "print('Running the main report')\n");
    ASSERT_EQ(git({"commit", "-qam", "Name the main report"}), 0);
    ASSERT_EQ(git({"checkout", "-q", "feature"}), 0);
    ASSERT_NE(git({"rebase", "main"}), 0) << "the rebase stops at its conflict";

    session->services().git().reloadGitStatus([] {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().git().gitConflictPaths.isEmpty(); }, 30000));
    workspaceParts(model()).layoutModel.showToolWindow(QuelboToolWindowID::commit);
    settle(800);
    judgeAtBothSizes(*window, QStringLiteral("rebase"), firstSize);
    EXPECT_EQ(git({"rebase", "--abort"}), 0);

    // The history those commits made, in the Git log with nothing chosen.
    session->services().git().reloadGitStatus([] {});
    workspaceParts(model()).layoutModel.dockPanel(QuelboResultsSurface::gitLog);
    settle(2000);
    judgeAtBothSizes(*window, QStringLiteral("git-log"), firstSize);
}

} // namespace
