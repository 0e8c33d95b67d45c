// The Ollama surface in a real project window's right column, against a
// local server at Ollama's own address: it connects and lists the models,
// and "Use in AI Assistant" puts the assistant in the column with that model.
#include "InstalledModelClicks.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "../LocalOllama.h"

#include "apps/quelbo/assistant/views/QuelboAssistantChatRegistration.h"
#include "apps/quelbo/assistant/views/QuelboAssistantChatView.h"
#include "apps/quelbo/assistant/views/QuelboAssistantChip.h"
#include "apps/quelbo/assistant/views/QuelboOllamaSurface.h"
#include "apps/quelbo/assistant/model/QuelboOllamaSurfaceModel.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "tests/apps/quelbo/workspace/model/WorkspaceModelFixture.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceView.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "libs/platform/QuelboResources.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Each test gets its own surface registry in the inherited `surfaces`, filled before any window
// exists. The windows built later find their column views through it, so a test that needs a
// different Ollama surface has to replace the entry before it creates its window.
class OllamaWindowTest : public WorkspaceModelTest {
protected:
    // The base fixture is set up first, and the Ollama entry is assigned after
    // registerAssistantChat so that this factory is the one left in the registry.
    void SetUp() override
    {
        WorkspaceModelTest::SetUp();
        QuelboAppFolders::aceFolderURL = QUrl::fromLocalFile(QuelboResources::path(QStringLiteral("ace")));
        surfaces = std::make_shared<QuelboWorkspaceSurfaceFactories>();
        registerAssistantChat(*surfaces);
        // As the application registers it, but with the public catalogue
        // played by the same local server.
        surfaces->resultsSurfaces[QuelboResultsSurface::ollama] =
            [](QuelboWorkspaceSession &session, const QuelboChromeColors &ink, QuelboToolSurfaceLayout layout, QWidget *parent) -> QWidget * {
            // The catalogue path starts with a slash, so resolving it keeps the scheme, host and
            // port of the local server and replaces the path alone. Both the installed models and
            // the catalogue therefore come from port 11434.
            const QUrl local = QuelboOllamaClient::localServerURL();
            // A new model is built on every call of this factory, so a column that is built again
            // would start without the state of the earlier one. The theme test below swaps this
            // entry for one that goes through managerOf.
            auto *model = new QuelboOllamaSurfaceModel(QuelboOllamaSurfaceModel::Server::forClient(
                QuelboOllamaClient(local, makeQuelboAssistantSession(), local.resolved(QUrl(QStringLiteral("/library/api/tags"))))));
            return new QuelboOllamaSurface(QuelboOllamaSurface::windowOf(session), ink, layout, model, parent);
        };
    }
    void TearDown() override
    {
        // Work still running on the pool is waited for before the base fixture takes its own state
        // down, so that a late task does not outlive what it was started with.
        QuelboApplicationThreadPool::waitForCurrentWork();
        WorkspaceModelTest::TearDown();
    }
};

} // namespace

TEST_F(OllamaWindowTest, ConnectsInTheRightColumnAndHandsAModelToTheAssistant)
{
    // Declared first and therefore destroyed last: the server outlives the session and the window
    // that talk to it. It must also be listening before the window opens, since the surface
    // connects by itself.
    std::unique_ptr<TestHttpServer> ollama =
        LocalOllama::start({QStringLiteral("llama3.2:latest"), QStringLiteral("qwen2.5-coder:7b")}, [](const QJsonArray &) {
            return QStringList{QStringLiteral("Hello.")};
        });
    ASSERT_TRUE(ollama) << "port 11434 stayed taken";
    // One of the two catalogue entries repeats an installed model, which is what lets the
    // catalogue count further down show that installed models are filtered out.
    ollama->route("GET", "/library/api/tags",
                  TestHttpServer::Response{200, {}, R"({"models":[{"name":"llama3.2:latest","size":2019393189},{"name":"mistral:7b","size":4113301824}]})"});
    auto session = makeSession();
    // The column is chosen on the session before the window is built from it, so the window opens
    // with the Ollama surface without a click.
    workspaceParts(*session).layoutModel.showRightColumn(QuelboRightColumnSurface::ollama);
    QuelboWorkspaceView window(QuelboWorkspaceWindowParts::fromSession(session));
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QuelboOllamaSurface *surface = nullptr;
    // The lambda both looks for the view and stores it, because the column's content may appear
    // some event loop turns after the window is exposed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (surface = window.findChild<QuelboOllamaSurface *>()) != nullptr; }, 10000));
    EXPECT_EQ(surface->surfaceLayout(), QuelboToolSurfaceLayout::vertical);
    // Both conditions are needed: a known version shows that the server answered, but the model
    // lists may still be loading until the refresh ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return surface->model().version() && !surface->model().isRefreshing(); }, 30000))
        << surface->statusLabel()->text().toStdString();
    EXPECT_EQ(surface->statusLabel()->text(), QStringLiteral("Connected locally \u00B7 version 0.5.7 \u00B7 2 models"));
    ASSERT_EQ(surface->installedModels().rowCount(), 2);
    EXPECT_EQ(surface->model().catalogModels().size(), 1); // mistral only: llama3.2 is installed

    // Rows count from zero, so row 1 is the second installed model. Its name is asserted in the
    // details before the button is clicked, since a wrong selection would otherwise surface later
    // as a wrong assistant model.
    clickInstalledModel(*surface, 1);
    ASSERT_EQ(surface->detailsName()->text(), QStringLiteral("qwen2.5-coder:7b"));
    // `surface` must not be used after this click: the column swaps its content, and the pointer
    // is a plain one that does not notice the deletion.
    QTest::mouseClick(surface->useInAssistantButton(), Qt::LeftButton);

    // The column now holds the assistant, on Ollama with that model.
    QuelboAssistantChatView *assistant = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (assistant = window.findChild<QuelboAssistantChatView *>()) != nullptr; }, 10000));
    EXPECT_EQ(session->layout().rightColumnSurface, QuelboRightColumnSurface::assistant);
    // The chips are read once the assistant reports its connection, so that their titles are
    // checked in the settled state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return assistant->statusLabel()->text() == u"Connected"; }, 20000))
        << assistant->statusLabel()->text().toStdString();
    EXPECT_EQ(assistant->providerChip()->title(), QStringLiteral("Ollama"));
    EXPECT_EQ(assistant->modelChip()->title(), QStringLiteral("qwen2.5-coder:7b"));
    // The old view may outlive the swap briefly, so its disappearance is waited for instead of
    // being checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.findChild<QuelboOllamaSurface *>() == nullptr; }, 5000));
}

// A theme change builds the right column again; the Ollama manager of the
// window's column lives on, so the new view shows the download that runs.
TEST_F(OllamaWindowTest, AThemeChangeKeepsTheRunningDownloadInView)
{
    std::unique_ptr<TestHttpServer> ollama =
        LocalOllama::start({QStringLiteral("llama3.2:latest")}, [](const QJsonArray &) { return QStringList{QStringLiteral("Hi.")}; });
    ASSERT_TRUE(ollama) << "port 11434 stayed taken";
    // The reply is a stream of newline-ended JSON objects: one manifest line, 39 progress lines
    // and one success line. At 250 ms a chunk the 41 chunks last about ten seconds, which is the
    // time the test has to change the theme while the download still runs.
    TestHttpServer::Response slow{200, {{"Content-Type", "application/x-ndjson"}}};
    slow.chunks = {"{\"status\":\"pulling manifest\"}\n"};
    for (int i = 1; i < 40; ++i)
        slow.chunks << QByteArray("{\"status\":\"pulling 6a0e\",\"completed\":") + QByteArray::number(i) + ",\"total\":100}\n";
    slow.chunks << "{\"status\":\"success\"}\n";
    slow.chunkDelayMs = 250;
    ollama->route("POST", "/api/pull", slow);
    // As the application registers it, each place of the window keeping its
    // manager, with the catalogue played by the local server.
    surfaces->resultsSurfaces[QuelboResultsSurface::ollama] =
        [](QuelboWorkspaceSession &session, const QuelboChromeColors &ink, QuelboToolSurfaceLayout layout, QWidget *parent) -> QWidget * {
        // The maker passes the given owner on to the model, so the manager is tied to that owner
        // and not to the view, which a theme change destroys.
        QuelboOllamaSurfaceModel *manager = QuelboOllamaSurface::managerOf(session, layout, [](QObject *owner) {
            const QUrl local = QuelboOllamaClient::localServerURL();
            return new QuelboOllamaSurfaceModel(
                QuelboOllamaSurfaceModel::Server::forClient(QuelboOllamaClient(
                    local, makeQuelboAssistantSession(), local.resolved(QUrl(QStringLiteral("/library/api/tags"))))),
                owner);
        });
        return new QuelboOllamaSurface(QuelboOllamaSurface::windowOf(session), ink, layout, manager, parent);
    };
    // The theme manager is shared by the whole process, so the current theme is remembered and put
    // back below.
    const QuelboAppTheme before = QuelboThemeManager::shared().selectedTheme();
    auto session = makeSession();
    workspaceParts(*session).layoutModel.showRightColumn(QuelboRightColumnSurface::ollama);
    QuelboWorkspaceView window(QuelboWorkspaceWindowParts::fromSession(session));
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A QPointer turns null when the view is destroyed, which is how the wait below learns that
    // the old column is gone.
    QPointer<QuelboOllamaSurface> first;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (first = window.findChild<QuelboOllamaSurface *>()) != nullptr; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->model().version().has_value(); }, 30000));
    first->model().pull(QStringLiteral("qwen2:0.5b"));
    // A percent sign shows that a progress line with numbers has arrived, for example 1 of 100;
    // the manifest line before it carries none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->progressStatusLabel()->text().contains(u'%'); }, 30000));

    // The theme picked has to differ from the current one, or there would be no change to rebuild
    // for: midnight gives obsidian, and anything else gives midnight.
    QuelboThemeManager::shared().applyTheme(before == QuelboAppTheme::midnight ? QuelboAppTheme::obsidian : QuelboAppTheme::midnight);
    QPointer<QuelboOllamaSurface> again;
    const bool rebuilt = QTest::qWaitFor([&] {
        again = window.findChild<QuelboOllamaSurface *>();
        // findChild can still return the old view while it lives, so a found view counts as the
        // new one once the first pointer is null.
        return first.isNull() && again;
    }, 10000);
    // Restored before the assertion, because a failing ASSERT leaves the test at once and later
    // tests would run with the changed theme.
    QuelboThemeManager::shared().applyTheme(before);
    ASSERT_TRUE(rebuilt) << "the theme change did not build the column again";
    EXPECT_TRUE(again->showsProgress());
    EXPECT_EQ(again->progressTitle()->text(), QStringLiteral("Downloading qwen2:0.5b"));
    // Ends the pull here, as the server would otherwise go on sending its remaining chunks while
    // the window is taken down.
    again->model().cancelPull();
}
