#include "../unit/ShellFixture.h"
#include "tests/support/OfflineHelperUpdates.h"
#include "PrivateDisplay.h"

#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "apps/quelbo/shell/QuelboApplicationController.h"
#include "apps/quelbo/shell/ProjectWindowManager.h"
#include "apps/quelbo/shell/QuelboWorkspaceSurfaceRegistration.h"
#include "apps/quelbo/shell/menus/QuelboApplicationCommands.h"
#include "apps/quelbo/shell/menus/QuelboTextPrompt.h"
#include "apps/quelbo/workspace/dock/QuelboRunOutputView.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"
#include "libs/platform/QuelboSettingsStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

const char *const childVariable = "QUELBO_MENU_E2E_CHILD";

// Real key presses and clicks through the X server, as a user makes them.
void xdotool(const QStringList &arguments)
{
    // Started and left to finish on its own: the application keeps running
    // its event loop meanwhile (a prompt may be waiting for these keys).
    QProcess::startDetached(QStringLiteral("xdotool"), arguments);
}

void clickAt(const QPoint &global)
{
    xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

// The application itself, on the display the parent test started, with its
// menus driven by xdotool. Runs only as that parent's child.
class MenuEndToEndChild : public ShellTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty(childVariable))
            GTEST_SKIP() << "runs on a display of its own, started by MenuEndToEndTest";
        ShellTest::SetUp();
        if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
            qputenv("QUELBO_RESOURCES", QByteArray(QUELBO_BINARY_DIR) + "/share/quelbo");
        QuelboEmbeddedPython &runner = QuelboEmbeddedPython::shared();
        if (!runner.isInitialized())
            runner.initializePython();
        ASSERT_TRUE(runner.isInitialized());
    }
};

} // namespace

TEST_F(MenuEndToEndChild, CtrlNCreatesTheTypedFileAndTheRunMenuRunsHelloPy)
{
    const QString project = makeFolder("hello-project");
    writeFile(project + "/hello.py", "print('Hello from hello.py')\n");
    // The native editor engine: the web engine's pages take minutes to come
    // up on a loaded machine without a GPU, and the menus are the same.
    QuelboSettingsStore::standard().setValue(QStringLiteral("Quelbo.EditorEngine"), QStringLiteral("native"));
    QuelboApplicationServices services;
    services.helperClient = &offlineHelperClient();
    services.recentProjects = recent.get();
    services.activateProject = [](const QString &) -> std::expected<void, QString> { return {}; };
    QuelboApplicationController delegate(services);
    registerWorkspaceSurfaces(delegate.surfaces(), delegate.helperClient(), offlineHelperUpdates());
    ProjectWindowManager windows(delegate);
    windows.install(false);
    delegate.openProject(project);
    QuelboProjectWindow *window = windows.projectWindow(project);
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 60000));
    auto *commands = window->findChild<QuelboApplicationCommands *>();
    ASSERT_TRUE(commands);

    // Ctrl+N, then " x.py " typed over the proposed name, then Return. The
    // prompt runs its own loop; a timer in it types once the prompt has the keys.
    bool typed = false, confirmed = false;
    QElapsedTimer waited;
    waited.start();
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        auto *prompt = qobject_cast<QuelboTextPrompt *>(QApplication::activeModalWidget());
        if (!prompt || confirmed)
            return;
        // Xvfb has no window manager to give a new dialog the keyboard.
        if (!prompt->isActiveWindow())
            prompt->activateWindow();
        if (!typed && prompt->isActiveWindow() && prompt->field()->hasFocus()) {
            typed = true;
            xdotool({"type", "--delay", "40", " x.py "});
        } else if (typed && prompt->field()->text() == QStringLiteral(" x.py ")) {
            confirmed = true;
            xdotool({"key", "Return"});
        } else if (waited.elapsed() > 60000) {
            prompt->reject(); // never hang in the prompt's own loop
        }
    });
    typing.start(100);
    xdotool({"key", "--clearmodifiers", "ctrl+n"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(project + "/x.py"); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(window->model()).editorTabs.selectedFileURL().value_or(QUrl()).fileName() == QStringLiteral("x.py"); }, 30000)) << "selected";
    EXPECT_EQ(QDir(project).entryList(QDir::Files), (QStringList{"hello.py", "x.py"})) << "the name is used without its spaces";
    typing.stop();

    // Run › Run Current File on hello.py, chosen with the mouse.
    workspaceParts(window->model()).editorTabs.openFile(QUrl::fromLocalFile(project + "/hello.py"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(window->model()).editorTabs.selectedFileURL().value_or(QUrl()).fileName() == QStringLiteral("hello.py"); }, 30000)) << "selected";
    // As a user does, wait until the editor shows the file: the run saves it first.
    const auto editorShows = [window](const QString &text) {
        QFuture<QuelboEditorResult<QString>> content = workspaceParts(window->model()).editorBridge.currentText();
        if (!QTest::qWaitFor([&] { return content.isFinished(); }, 5000))
            return false;
        const QuelboEditorResult<QString> result = content.result();
        return result.has_value() && result->contains(text);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return editorShows(QStringLiteral("Hello from hello.py")); }, 90000));
    QAction *run = commands->item({"Run"});
    QAction *runCurrentFile = commands->item({"Run", "Run Current File"});
    ASSERT_TRUE(run && runCurrentFile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runCurrentFile->isEnabled(); }, 30000));
    QMenuBar *bar = window->menuBar();
    clickAt(bar->mapToGlobal(bar->actionGeometry(run).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->menu()->isVisible(); }, 30000));
    clickAt(run->menu()->mapToGlobal(run->menu()->actionGeometry(runCurrentFile).center()));
    const auto shownOutput = [window] {
        for (QuelboRunOutputView *view : window->findChildren<QuelboRunOutputView *>())
            if (view->isVisible() && view->toPlainText().contains(QStringLiteral("Hello from hello.py")))
                return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownOutput(); }, 60000)) << window->model().run().output.toStdString();
    EXPECT_TRUE(window->model().run().output.contains("Hello from hello.py"));
    window->close();
}

// Starts a private X server and runs the child above on it.
TEST(MenuEndToEndTest, KeysAndClicksOnARealDisplay)
{
    if (runsOnPrivateDisplay(childVariable))
        GTEST_SKIP();
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    runOnPrivateDisplay(childVariable, QStringLiteral("MenuEndToEndChild.*"), 1);
}
