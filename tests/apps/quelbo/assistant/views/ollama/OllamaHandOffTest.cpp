// "Use in AI Assistant" in a project window: the window's assistant takes
// the model, the choice is remembered and announced, and the right column
// shows the assistant.
#include "InstalledModelClicks.h"
#include "apps/quelbo/assistant/model/QuelboAssistantChatModel.h"
#include "apps/quelbo/assistant/views/QuelboOllamaSurface.h"
#include "apps/quelbo/assistant/model/QuelboOllamaSurfaceModel.h"
#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "tests/apps/quelbo/workspace/model/WorkspaceModelFixture.h"

#include "support/TestHttpServer.h"

#include <QLabel>
#include <QPushButton>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Runs the Ollama surface against a local test server inside a real workspace session. The server
// is a member, so it outlives the surfaces that the tests hold as locals.
class OllamaHandOffTest : public WorkspaceModelTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the tests build their sessions on it.
        WorkspaceModelTest::SetUp();
        ASSERT_TRUE(server.listen());
        server.route("GET", "/api/version", TestHttpServer::Response{200, {}, R"({"version":"0.5.7"})"});
        server.route("GET", "/api/tags", TestHttpServer::Response{200, {}, R"({"models":[
            {"name":"llama3:8b","size":4661224676,"digest":"sha256:365c"},
            {"name":"phi3:mini","size":2176178913,"digest":"sha256:4f22"}]})"});
        // The client is given this address for the library, so that list comes from the test
        // server too, and is empty.
        server.route("GET", "/library/api/tags", TestHttpServer::Response{200, {}, R"({"models":[]})"});
    }

    // Returns a shown surface whose first refresh is over, so callers can click rows at once. Each
    // surface gets a model of its own, even when two share a session.
    std::unique_ptr<QuelboOllamaSurface> surfaceFor(QuelboWorkspaceSession &session, int width)
    {
        auto *model = new QuelboOllamaSurfaceModel(QuelboOllamaSurfaceModel::Server::forClient(
            QuelboOllamaClient(server.url(), makeQuelboAssistantSession(), server.url(QStringLiteral("/library/api/tags")))));
        auto surface = std::make_unique<QuelboOllamaSurface>(QuelboOllamaSurface::windowOf(session), QuelboChromeColors::current(nullptr),
                                                             QuelboToolSurfaceLayout::vertical, model);
        surface->resize(width, 640);
        surface->show();
        // Both conditions matter: a version alone could be there while the model list is still
        // loading. After a timeout the test is marked failed but the surface is still returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return surface->model().version() && !surface->model().isRefreshing(); }, 30000));
        return surface;
    }

    TestHttpServer server;
};

} // namespace

TEST_F(OllamaHandOffTest, UseInAIAssistantSwitchesTheWindowsAssistantAndShowsIt)
{
    auto workspace = makeSession();
    // The column starts on Ollama and the assistant on Gemini, so the checks at the end can pass
    // only if the button changed both.
    workspaceParts(*workspace).layoutModel.showRightColumn(QuelboRightColumnSurface::ollama);
    QuelboAssistantChatModel &assistant = workspace.session->assistantChat();
    assistant.selectProvider(QuelboAssistantProviderID::gemini);
    auto surface = surfaceFor(workspace, 380);
    // Row 1 is phi3:mini. Taking the second row shows that the click counts, not a choice of the
    // first model by default.
    clickInstalledModel(*surface, 1);
    ASSERT_EQ(surface->detailsName()->text(), QStringLiteral("phi3:mini"));

    QTest::mouseClick(surface->useInAssistantButton(), Qt::LeftButton);

    EXPECT_EQ(assistant.providerID(), QuelboAssistantProviderID::ollama);
    EXPECT_EQ(assistant.selectedModel(), QStringLiteral("phi3:mini"));
    EXPECT_EQ(workspace->defaults().string(QStringLiteral("Quelbo.Assistant.SelectedProvider")), QStringLiteral("ollama"));
    // The model is stored under a key that ends in the provider's name, apart from the provider
    // itself.
    EXPECT_EQ(workspace->defaults().string(QStringLiteral("Quelbo.Assistant.SelectedModel.ollama")), QStringLiteral("phi3:mini"));
    EXPECT_TRUE(workspace->layout().aiVisible);
    EXPECT_EQ(workspace->layout().rightColumnSurface, QuelboRightColumnSurface::assistant);
}

TEST_F(OllamaHandOffTest, TheButtonStandsBesideTheNameWhenThereIsRoomElseBelowIt)
{
    auto workspace = makeSession();
    auto wide = surfaceFor(workspace, 640);
    EXPECT_TRUE(wide->detailsHeaderIsWide());
    // The assistant column starts about 206 points wide.
    auto narrow = surfaceFor(workspace, 206);
    // A top-level widget with a layout can't shrink below its minimum size, so a larger hint would
    // make the surface wider than asked and the narrow header would not be tested.
    EXPECT_LE(narrow->minimumSizeHint().width(), 206);
    EXPECT_EQ(narrow->width(), 206);
    EXPECT_FALSE(narrow->detailsHeaderIsWide());
    EXPECT_TRUE(narrow->useInAssistantButton()->isVisible());
}
