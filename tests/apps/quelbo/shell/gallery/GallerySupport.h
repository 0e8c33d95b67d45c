#pragma once

// The views gallery's shared part: a real project window over a temporary
// project with the stand-in Helper and the embedded interpreter, and the
// photographs each state is judged by (ViewChecks), at the window's first
// size and at its smallest.
#include "ViewChecks.h"

#include "apps/quelbo/assistant/views/QuelboAssistantPanelWindow.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/preferences/QuelboSettingsWindow.h"
#include "apps/quelbo/project/views/QuelboProjectStatusHost.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "apps/quelbo/runtime/QuelboToolchain.h"
#include "apps/quelbo/shell/QuelboWorkspaceSurfaceRegistration.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/vcs/model/QuelboGitController.h"
#include "apps/quelbo/vcs/model/QuelboGitModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/workspace/run/QuelboVisualDebugSession.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/workspace/window/QuelboProjectSettingsDialog.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"
#include "libs/platform/QuelboProjectTrust.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "tests/apps/helper/StandInHelper.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdates.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

inline void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The gallery is judged in the application's dark appearance; with
// QUELBO_GALLERY_APPEARANCE=light it is rendered over a light desktop's
// palette to look at, into build/gallery/light-scale-….
inline bool lightGallery() { return qEnvironmentVariable("QUELBO_GALLERY_APPEARANCE") == QLatin1String("light"); }

// The gallery is in the theme a user starts with; with QUELBO_GALLERY_THEME
// naming another (obsidian, pythonBlue, warmGraphite) it is in that one, into
// build/gallery/<theme>-….
inline std::optional<QuelboAppTheme> galleryTheme() { return QuelboAppThemes::fromRaw(qEnvironmentVariable("QUELBO_GALLERY_THEME")); }

// build/gallery/scale-1 or scale-1.5, after the screen's scale.
inline QString galleryFolder()
{
    const std::optional<QuelboAppTheme> theme = galleryTheme();
    const QString folder = QStringLiteral(QUELBO_BINARY_DIR "/gallery/") + (lightGallery() ? QStringLiteral("light-") : QString())
                           + (theme ? QuelboAppThemes::rawValue(*theme) + u'-' : QString())
                           + QStringLiteral("scale-") + QString::number(QGuiApplication::primaryScreen()->devicePixelRatio());
    QDir().mkpath(folder);
    return folder;
}

inline void settle(int milliseconds = 300) { QTest::qWait(milliseconds); }

// Photographs `window` as it is and fails with each fault ViewChecks finds.
inline void judge(QWidget &window, const QString &name)
{
    settle(400);
    QStringList faults = ViewChecks::faults(window);
    // A view whose content arrives late (a Helper's answer on a loaded
    // machine) may be caught between two layouts; what is still wrong once
    // it has had time to settle is the fault.
    if (!faults.isEmpty()) {
        settle(1500);
        faults = ViewChecks::faults(window);
    }
    window.grab().save(galleryFolder() + u'/' + name + QStringLiteral(".png"));
    EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << " (" << window.width() << "\u00D7" << window.height() << "):\n  "
                                  << faults.join(QStringLiteral("\n  ")).toStdString();
}

// The window at its first size and at its smallest.
inline void judgeAtBothSizes(QWidget &window, const QString &name, const QSize &first)
{
    window.resize(first);
    judge(window, name + QStringLiteral("-default"));
    window.resize(window.minimumSize());
    judge(window, name + QStringLiteral("-smallest"));
    window.resize(first);
    settle(200);
}

class ViewsGallery : public ::testing::Test {
protected:
    static void SetUpTestSuite() { openWindow({}); }

    // The window over the project, its Helper started with these variables
    // over the test's environment (PATH replaced when one is given).
    static void openWindow(const QMap<QString, QString> &helperVariables)
    {
        if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
            qputenv("QUELBO_RESOURCES", QUELBO_RESOURCE_DIR);
        helper = new StandInHelper;
        // The application's own style, as it starts.
        QApplication::setStyle(new QuelboAppStyle);
        QuelboSettingsStore::standard().reload();
        QuelboAppFolders::setupAppSupportFolders();
        if (const std::optional<QuelboAppTheme> theme = galleryTheme())
            QuelboThemeManager::shared().applyTheme(*theme);
        if (lightGallery()) {
            QPalette palette = QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
            palette.setColor(QPalette::Window, QColor(0xf3, 0xf3, 0xf4));
            QApplication::setPalette(palette);
        } else {
            QuelboThemeManager::applyDarkAppearance();
        }
        QuelboEmbeddedPython::shared().initializePython();
        project = helper->home.path() + QStringLiteral("/Projects/weather-report");
        write(project + "/main.py", "print('Running the weather report')\nfor day in range(3):\n    print('day', day)\n");
        write(project + "/forecast.py", "def trend(values, window=3):\n    recent = values[-window:]\n"
                                        "    average = sum(recent) / len(recent)\n    return round(average, 1)\n\n"
                                        "readings = [12, 15, 9, 21, 18]\nlabels = {'city': 'Lisbon', 'unit': 'C'}\n"
                                        "outlook = trend(readings)\nprint('outlook', outlook)\n");
        (void)QuelboProjectTrust::trust(project);
        surfaces = std::make_shared<QuelboWorkspaceSurfaceFactories>();
        helperUpdates = new QuelboHelperUpdates(helper->client());
        registerWorkspaceSurfaces(*surfaces, helper->client(), *helperUpdates);
        QuelboWorkspaceSession::Services services;
        services.surfaces = surfaces;
        // The toolchain as shipped, less the visual debugger's adapter while
        // a case shows the console debugger.
        services.execution.toolchainHas = [](QuelboToolchainCapability capability) {
            return !(withoutDebugAdapter && capability == QuelboToolchainCapability::debug) && QuelboToolchain::isAvailable(capability);
        };
        helperStarted = helperVariables.isEmpty() ? helper->start() : helper->startWith(helperVariables);
        // Without its Helper started the client reaches none.
        services.model.helperClient = &helper->client();
        if (helperStarted) {
            services.model.makeDebugger = QuelboVisualDebugSession::factory(helper->client());
        }
        session = std::make_shared<QuelboWorkspaceSession>(QUrl::fromLocalFile(project), services);
        QTest::qWaitFor([] { return session->model().helper().helperStatusChecked; }, 30000);
        window = new QuelboProjectWindow(session);
        window->show();
        settle(800);
        // The first size the window gives itself on this screen.
        firstSize = window->size();
        workspaceParts(session->model()).editorTabs.openFile(QUrl::fromLocalFile(project + "/main.py"));
        settle(2000);
    }

    static void TearDownTestSuite()
    {
        session->execution().stopExecution();
        delete window;
        window = nullptr;
        session.reset();
        surfaces.reset();
        delete helperUpdates;
        helperUpdates = nullptr;
        delete helper;
        helper = nullptr;
    }

    QuelboWorkspaceModel &model() { return session->model(); }
    QuelboRunController &execution() { return session->execution(); }

    static inline StandInHelper *helper = nullptr;
    static inline QuelboHelperUpdates *helperUpdates = nullptr;
    static inline bool helperStarted = false;
    static inline bool withoutDebugAdapter = false;
    static inline QString project;
    static inline std::shared_ptr<QuelboWorkspaceSurfaceFactories> surfaces;
    static inline std::shared_ptr<QuelboWorkspaceSession> session;
    static inline QuelboProjectWindow *window = nullptr;
    static inline QSize firstSize;
};
