// The Ollama surface in each of its states, in the dock's and the right
// column's arrangement, answered by a loopback server in Ollama's format.
#include "support/ShotSupport.h"
#include "support/TestHttpServer.h"

#include "apps/quelbo/assistant/views/QuelboOllamaSurface.h"
#include "apps/quelbo/assistant/model/QuelboOllamaSurfaceModel.h"

#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

using Response = TestHttpServer::Response;

// The last model has no details, so the list also has to cope with an entry that gives only name,
// size and digest.
const QByteArray installed = R"({"models":[
    {"name":"llama3.1:8b","size":4920753328,"digest":"sha256:46e0c10c039e",
     "details":{"format":"gguf","family":"llama","parameter_size":"8.0B","quantization_level":"Q4_K_M"}},
    {"name":"qwen2.5-coder:7b","size":4683087332,"digest":"sha256:2b0496514337",
     "details":{"format":"gguf","family":"qwen2","parameter_size":"7.6B","quantization_level":"Q4_K_M"}},
    {"name":"phi3:mini","size":2176178913,"digest":"sha256:4f2222927938"}]})";

const QByteArray catalog = R"({"models":[
    {"name":"llama3.1:8b","size":4920753328},
    {"name":"mistral:7b","size":4113301824,"details":{"family":"llama","parameter_size":"7B"}},
    {"name":"gemma2:2b","size":1629518495},
    {"name":"deepseek-r1:7b","size":4683075271},
    {"name":"codellama:13b","size":7365960935},
    {"name":"starcoder2:3b","size":1708069120}]})";

Response json(const QByteArray &body) { return Response{200, {{"Content-Type", "application/json"}}, body}; }

struct Shot {
    QString name;
    QuelboToolSurfaceLayout layout;
    QSize size;
};

} // namespace

int main(int argc, char **argv)
{
    ShotSupport::Program program(argc, argv);
    TestHttpServer server;
    // Without the loopback server there is nothing to show, so the program ends before any picture
    // is taken.
    if (!server.listen())
        return 1;
    server.route("GET", "/api/version", json(R"({"version":"0.5.7"})"));
    server.route("GET", "/api/tags", json(installed));
    server.route("GET", "/library/api/tags", json(catalog));
    // The pull is streamed as one JSON object per line. 62 chunks at 200 ms last about 12 seconds,
    // which keeps the download running while its picture is taken. The repeated line holds
    // progress at 1712324608 of 4113301824 bytes, about 42 percent.
    Response slow{200, {{"Content-Type", "application/x-ndjson"}}};
    slow.chunks = {"{\"status\":\"pulling manifest\"}\n",
                   "{\"status\":\"pulling ff82381e2bea\",\"completed\":1712324608,\"total\":4113301824}\n"};
    for (int i = 0; i < 60; ++i)
        slow.chunks << "{\"status\":\"pulling ff82381e2bea\",\"completed\":1712324608,\"total\":4113301824}\n";
    slow.chunkDelayMs = 200;
    server.route("POST", "/api/pull", slow);

    // Each call builds a new client and model, so no selection, search or pull carries over
    // between pictures; only the server's routes do. The catalog address also points at the
    // loopback server.
    const auto makeSurface = [&](QuelboToolSurfaceLayout layout, QWidget *host) {
        auto *model = new QuelboOllamaSurfaceModel(QuelboOllamaSurfaceModel::Server::forClient(
            QuelboOllamaClient(server.url(), makeQuelboAssistantSession(), server.url(QStringLiteral("/library/api/tags")))));
        return new QuelboOllamaSurface({}, QuelboChromeColors::current(host), layout, model, host);
    };
    // The host lives on the stack and owns the surface as its child, so both are gone when the
    // capture returns. The arrange step runs after the refresh has ended, so it finds the lists
    // filled, and before the picture is taken.
    const auto capture = [&](const QString &name, QSize size, QuelboToolSurfaceLayout layout,
                             const std::function<void(QuelboOllamaSurface &)> &arrange) {
        QWidget host;
        host.setAutoFillBackground(true);
        auto *column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        QuelboOllamaSurface *surface = makeSurface(layout, &host);
        column->addWidget(surface);
        host.resize(size);
        host.show();
        ShotSupport::waitFor([&] { return !surface->model().isRefreshing(); });
        arrange(*surface);
        ShotSupport::shot(host, 400).save(program.options.prefix() + name + ".png");
    };

    using L = QuelboToolSurfaceLayout;
    capture("connected-dock", {780, 400}, L::horizontal, [](QuelboOllamaSurface &) {});
    // The installed list from the keyboard: the last model chosen, its details beside it.
    capture("keyboard-dock", {780, 400}, L::horizontal, [](QuelboOllamaSurface &s) {
        s.installedList()->setFocus();
        QTest::keyClick(s.installedList(), Qt::Key_End);
        ShotSupport::settle();
    });
    capture("available-column", {380, 720}, L::vertical, [](QuelboOllamaSurface &s) {
        // The tab is switched before models() is read, and index 1 needs a list of at least two.
        s.model().setSelectedListTab(QuelboOllamaModelListTab::available);
        s.model().select(s.model().models().at(1));
    });
    capture("narrow-column", {206, 720}, L::vertical, [](QuelboOllamaSurface &) {});
    capture("narrow-available-column", {206, 720}, L::vertical, [](QuelboOllamaSurface &s) {
        s.model().setSelectedListTab(QuelboOllamaModelListTab::available);
    });
    capture("no-match-column", {380, 720}, L::vertical, [](QuelboOllamaSurface &s) {
        s.model().setSelectedListTab(QuelboOllamaModelListTab::available);
        // None of the catalog's names contains this word, so the list comes out empty.
        s.model().setCatalogSearch(QStringLiteral("vision"));
    });
    capture("pulling-dock", {780, 400}, L::horizontal, [&](QuelboOllamaSurface &s) {
        s.model().setSelectedListTab(QuelboOllamaModelListTab::available);
        s.model().pull(QStringLiteral("mistral:7b"));
        // The first status line carries no total. Waiting for one makes sure the picture shows
        // measured progress and not the manifest step.
        ShotSupport::waitFor([&] { return s.model().pullProgress() && s.model().pullProgress()->total; });
    });
    // A download the server refuses, in its own words.
    server.route("POST", "/api/pull",
                 Response{200, {{"Content-Type", "application/x-ndjson"}},
                          "{\"status\":\"pulling manifest\"}\n{\"error\":\"pull model manifest: file does not exist\"}\n"});
    capture("refused-dock", {780, 400}, L::horizontal, [&](QuelboOllamaSurface &s) {
        s.model().setModelToPull(QStringLiteral("mistral:70b"));
        s.model().pullTypedModel();
        // The picture has to wait until the pull has ended, as the error comes after a normal
        // status line.
        ShotSupport::waitFor([&] { return !s.model().pullingModel(); });
    });
    // The version route still answers, so this is a connected server with no models installed.
    server.route("GET", "/api/tags", json(R"({"models":[]})"));
    capture("empty-column", {380, 640}, L::vertical, [](QuelboOllamaSurface &) {});
    Response gone;
    gone.dropConnection = true;
    // Dropping the version request makes the server look absent. The route is not restored, so the
    // captures that need a running server have to stay above this line.
    server.route("GET", "/api/version", gone);
    capture("setup-column", {380, 640}, L::vertical, [](QuelboOllamaSurface &) {});
    capture("setup-dock", {780, 400}, L::horizontal, [](QuelboOllamaSurface &) {});
    capture("setup-narrow-column", {206, 640}, L::vertical, [](QuelboOllamaSurface &) {});
    return 0;
}
