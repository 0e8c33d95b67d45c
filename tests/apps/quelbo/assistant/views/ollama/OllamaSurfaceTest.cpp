// The Ollama surface as a user drives it, against a loopback server that
// answers in Ollama's own wire format (pull progress streamed as JSON lines,
// cut in the middle of lines).
#include "InstalledModelClicks.h"
#include "apps/quelbo/assistant/views/QuelboOllamaCatalogModelDelegate.h"
#include "apps/quelbo/assistant/views/QuelboOllamaSurface.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/assistant/model/QuelboOllamaSurfaceModel.h"

#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"
#include "apps/quelbo/workspace/chrome/QuelboUnderlineTabButton.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

using Response = TestHttpServer::Response;
using Tab = QuelboOllamaModelListTab;

// The first model has full details and the second has none, so one list covers both filled rows
// and dashes.
const QByteArray installedTags = R"({"models":[
    {"name":"llama3:8b","size":4661224676,"digest":"sha256:365c","modified_at":"2025-01-01T00:00:00Z",
     "details":{"format":"gguf","family":"llama","parameter_size":"8.0B","quantization_level":"Q4_0"}},
    {"name":"phi3:mini","size":2176178913,"digest":"sha256:4f22"}]})";

// "llama3:8b" is installed as well, so of these four models three remain available.
const QByteArray catalogTags = R"({"models":[
    {"name":"llama3:8b","size":4661224676},
    {"name":"mistral:7b","size":4113301824,"details":{"family":"llama","parameter_size":"7B"}},
    {"name":"qwen2:0.5b","size":352000000},
    {"name":"gemma2:2b","size":0}]})";

// The list after a download. The new model sits between the two old ones, so it has to be inserted
// in the middle and not merely appended.
const QByteArray withMistral = R"({"models":[
    {"name":"llama3:8b","size":4661224676,"digest":"sha256:365c"},
    {"name":"mistral:7b","size":4113301824,"digest":"sha256:f974"},
    {"name":"phi3:mini","size":2176178913,"digest":"sha256:4f22"}]})";

// A complete JSON answer in one piece, with status 200 unless another is given.
Response json(const QByteArray &body, int status = 200)
{
    return Response{status, {{"Content-Type", "application/json"}}, body};
}

// An answer sent in pieces with a pause between them. The pieces may be cut anywhere, so a test
// decides where a line breaks.
Response streamed(QList<QByteArray> chunks, int delayMs)
{
    Response response{200, {{"Content-Type", "application/x-ndjson"}}};
    response.chunks = std::move(chunks);
    response.chunkDelayMs = delayMs;
    return response;
}

// A pull that takes its time: a percent more every quarter second.
Response slowPull()
{
    // The first line has no counts and the second starts them at 1 of 100. With 41 pieces, 250 ms
    // apart, the stream lasts about ten seconds, which leaves time to act while the download is
    // running.
    QList<QByteArray> slow{"{\"status\":\"pulling manifest\"}\n", "{\"status\":\"pulling 6a0e\",\"completed\":1,\"total\":100}\n"};
    for (int i = 2; i < 40; ++i)
        slow << QByteArray("{\"status\":\"pulling 6a0e\",\"completed\":") + QByteArray::number(i) + ",\"total\":100}\n";
    slow << "{\"status\":\"success\"}\n";
    return streamed(slow, 250);
}

// Runs real surfaces and a real client against a local server. SetUp() gives the answers of a
// running Ollama, and a test replaces a route to change one of them.
class OllamaSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a server.
        ASSERT_TRUE(server.listen());
        server.route("GET", "/api/version", json(R"({"version":"0.5.7"})"));
        // Decided at each request and not once, so a refresh after a download can see a different
        // list.
        server.route("GET", "/api/tags", [this](const TestHttpServer::Request &) {
            return json(pulled ? withMistral : installedTags);
        });
        server.route("GET", "/library/api/tags", json(catalogTags));
    }

    // Builds a surface with a manager of its own and shows it, which also starts the first
    // refresh. The catalogue address points to this same server, so no test asks the public one.
    QuelboOllamaSurface &show(QuelboToolSurfaceLayout layout = QuelboToolSurfaceLayout::horizontal, QuelboOllamaSurface::Window window = {})
    {
        auto *model = new QuelboOllamaSurfaceModel(QuelboOllamaSurfaceModel::Server::forClient(
            QuelboOllamaClient(server.url(), makeQuelboAssistantSession(), server.url(QStringLiteral("/library/api/tags")))));
        // The surfaces are held by pointer, so a reference returned earlier stays valid when a
        // second show() makes the vector grow.
        surfaces.push_back(std::make_unique<QuelboOllamaSurface>(window, QuelboChromeColors::current(nullptr), layout, model));
        QuelboOllamaSurface &surface = *surfaces.back();
        // A fixed size, so rows and buttons have places a simulated click can hit.
        surface.resize(720, 480);
        surface.show();
        return surface;
    }

    // Clicks the "Download" button drawn in a catalogue row.
    static void clickDownload(QuelboOllamaSurface &surface, int row)
    {
        // The button is painted by the delegate and is not a widget. The click therefore goes to
        // the list's viewport, at the centre of the rectangle the delegate itself computes for
        // that row.
        QuelboThemedListView *list = surface.catalogList();
        const QRect rect = list->visualRect(surface.catalogModels().index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QuelboOllamaCatalogModelDelegate::downloadButtonRect(rect).center());
    }
    // Reads the rows after the search has been applied, in the order shown.
    static QStringList catalogNames(const QuelboOllamaSurface &surface)
    {
        QStringList names;
        for (const QuelboOllamaModel &model : surface.catalogModels().rows())
            names << model.name;
        return names;
    }

    // Waits until the surface has asked and heard the whole refresh.
    static bool connected(QuelboOllamaSurface &surface)
    {
        // Both conditions are needed. The version arrives before the catalogue, so on its own it
        // would let a test go on with the catalogue still open. After a failed refresh there is no
        // version, and this waits the full 30 seconds and returns false.
        return QTest::qWaitFor([&] { return surface.model().version() && !surface.model().isRefreshing(); }, 30000);
    }

    TestHttpServer server;
    // Set by the pull routes; from then on the installed list includes mistral:7b.
    std::atomic<bool> pulled{false};
    // Declared last and so destroyed first, while the server the surfaces talk to still exists.
    std::vector<std::unique_ptr<QuelboOllamaSurface>> surfaces;
};

} // namespace

// Walks through the connected surface: status, badges, details, selection by mouse and by
// keyboard, and the search.
TEST_F(OllamaSurfaceTest, ShowsConnectedWithTheInstalledModelsAndTheirDetails)
{
    QuelboOllamaSurface &surface = show();
    // The first look asks at once and says so.
    EXPECT_EQ(surface.statusLabel()->text(), QStringLiteral("Connecting to 127.0.0.1:11434\u2026"));
    // Checked without waiting, so the busy state has to be there as soon as the surface is shown.
    EXPECT_FALSE(surface.refreshButton()->isEnabled());
    EXPECT_TRUE(surface.refreshSpinner()->isVisible());
    ASSERT_TRUE(connected(surface));

    EXPECT_EQ(surface.statusLabel()->text(), QStringLiteral("Connected locally \u00B7 version 0.5.7 \u00B7 2 models"));
    EXPECT_TRUE(surface.refreshButton()->isEnabled());
    EXPECT_FALSE(surface.refreshSpinner()->isVisible());
    EXPECT_FALSE(surface.showsSetupCard());
    EXPECT_EQ(surface.splitter()->orientation(), Qt::Horizontal);
    EXPECT_EQ(installedModelNames(surface), (QStringList{"llama3:8b", "phi3:mini"}));
    EXPECT_EQ(surface.tabButton(Tab::installed)->badge(), QStringLiteral("2"));
    // The catalogue leaves out what is installed.
    EXPECT_EQ(surface.tabButton(Tab::available)->badge(), QStringLiteral("3"));

    // The first model is selected and described.
    ASSERT_TRUE(surface.showsDetails());
    // Nothing was clicked yet; the manager picked the first listed model.
    EXPECT_EQ(chosenInstalledRow(surface), 0);
    EXPECT_EQ(surface.detailsName()->text(), QStringLiteral("llama3:8b"));
    QStringList values;
    for (const QLabel *value : surface.detailValues())
        values << value->text();
    EXPECT_EQ(values, (QStringList{"gguf", "llama", "8.0B", "Q4_0", "sha256:365c"}));

    // A click moves the selection and the details with it.
    clickInstalledModel(surface, 1);
    EXPECT_EQ(chosenInstalledRow(surface), 1);
    EXPECT_EQ(surface.detailsName()->text(), QStringLiteral("phi3:mini"));
    // phi3:mini came without details, so its format shows the dash and not the value of the model
    // selected before.
    EXPECT_EQ(surface.detailValues().first()->text(), QStringLiteral("\u2014"));

    // The keyboard moves the choice too, and names the rows.
    surface.installedList()->setFocus();
    // The keys must move the manager's choice along with the highlighted row, which the details
    // name confirms.
    QTest::keyClick(surface.installedList(), Qt::Key_Home);
    EXPECT_EQ(chosenInstalledRow(surface), 0);
    EXPECT_EQ(surface.detailsName()->text(), QStringLiteral("llama3:8b"));
    QTest::keyClick(surface.installedList(), Qt::Key_End);
    EXPECT_EQ(surface.detailsName()->text(), QStringLiteral("phi3:mini"));
    // A screen reader gets the parameter size along with the name.
    EXPECT_EQ(surface.installedModels().index(0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("llama3:8b, 8.0B parameters"));

    // The search narrows the Available badge, not the Installed one.
    QTest::mouseClick(surface.tabButton(Tab::available), Qt::LeftButton);
    EXPECT_EQ(surface.model().selectedListTab(), Tab::available);
    EXPECT_EQ(surface.catalogCountLabel()->text(), QStringLiteral("3/3"));
    // "7B" finds mistral:7b only; qwen2:0.5b and gemma2:2b do not contain it. The badge shows the
    // matches and the label shows matches over total, 1/3.
    QTest::keyClicks(surface.catalogSearchField(), QStringLiteral("7B"));
    EXPECT_EQ(surface.tabButton(Tab::available)->badge(), QStringLiteral("1"));
    EXPECT_EQ(surface.tabButton(Tab::installed)->badge(), QStringLiteral("2"));
    EXPECT_EQ(surface.catalogCountLabel()->text(), QStringLiteral("1/3"));
    EXPECT_EQ(catalogNames(surface), QStringList{"mistral:7b"});
}

TEST_F(OllamaSurfaceTest, NotRunningShowsHowToStartItAndCheckAgainConnects)
{
    // A connection that closes unanswered is what a stopped server looks like.
    Response gone;
    gone.dropConnection = true;
    // Replaces the version route from SetUp(). The model list would still answer, so the failure
    // comes from the version alone.
    server.route("GET", "/api/version", gone);
    QuelboOllamaSurface &surface = show(QuelboToolSurfaceLayout::vertical);
    // connected() would not do here, as there is no version to wait for. The refresh has already
    // begun in show(), so waiting for its end is enough.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !surface.model().isRefreshing(); }, 30000));
    EXPECT_TRUE(surface.showsSetupCard());
    EXPECT_EQ(surface.statusLabel()->text(), QStringLiteral("Ollama is not running on this computer."));
    EXPECT_EQ(surface.statusLabel()->colour(), QuelboChromeColors::current(nullptr).colour(QuelboColourRole::error));
    const QString command = surface.startCommandLabel()->text();
    // Either command is right, depending on whether the computer running the test has a user
    // service for Ollama.
    EXPECT_TRUE(command == QStringLiteral("ollama serve") || command == QStringLiteral("systemctl --user start ollama")) << command.toStdString();
    EXPECT_TRUE(surface.refreshButton()->isEnabled());

    // The route is changed before the click, so the refresh that the button starts finds a running
    // server.
    server.route("GET", "/api/version", json(R"({"version":"0.6.0"})"));
    QTest::mouseClick(surface.checkAgainButton(), Qt::LeftButton);
    ASSERT_TRUE(connected(surface));
    EXPECT_FALSE(surface.showsSetupCard());
    EXPECT_EQ(surface.splitter()->orientation(), Qt::Vertical);
    // The status colour has to go back from the error colour as well, not just the text.
    EXPECT_EQ(surface.statusLabel()->colour(), QuelboChromeColors::current(nullptr).colour(QuelboColourRole::muted));
}

TEST_F(OllamaSurfaceTest, APullShowsItsProgressAndMovesTheModelToTheInstalledList)
{
    server.route("POST", "/api/pull", [this](const TestHttpServer::Request &) {
        // Set when the request arrives, long before the stream ends. It shows only in the refresh
        // that follows "success".
        pulled = true;
        // Lines cut mid-way, as the network delivers them.
        return streamed({"{\"status\":\"pulling manifest\"}\n{\"status\":\"pulling f974\",\"comp",
                         "leted\":1028653056,\"total\":4113301824}\n",
                         "{\"status\":\"verifying sha256 digest\"}\n{\"status\":\"writing manifest\"}\n{\"stat",
                         "us\":\"success\"}\n"},
                        700);
    });
    QuelboOllamaSurface &surface = show();
    ASSERT_TRUE(connected(surface));
    surface.model().setSelectedListTab(Tab::available);
    // The row is looked up by name, because hiding installed models shifts the rows away from the
    // server's order.
    const std::optional<int> mistral = surface.catalogModels().rowOf(QStringLiteral("mistral:7b"));
    ASSERT_TRUE(mistral);
    // The pulled model joins the installed list as one inserted row; the chosen one stays chosen.
    ASSERT_EQ(chosenInstalledRow(surface), 0);
    // Created after the first refresh, so filling the list initially is not counted.
    QSignalSpy resets(&surface.installedModels(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&surface.installedModels(), &QAbstractItemModel::rowsInserted);
    clickDownload(surface, *mistral);

    EXPECT_TRUE(surface.showsProgress());
    EXPECT_EQ(surface.progressTitle()->text(), QStringLiteral("Downloading mistral:7b"));
    // No second download can be started from a row while this one runs.
    EXPECT_FALSE(surface.catalogDelegate()->downloadsEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return surface.progressBar()->isVisible(); }, 30000));
    // 1028653056 of 4113301824 is just over a quarter, so 25%, with the sizes rounded to 1.0 GB
    // and 4.1 GB.
    EXPECT_EQ(surface.progressStatusLabel()->text(), QStringLiteral("25% \u00b7 1.0 GB of 4.1 GB \u00b7 pulling f974"));
    // The bar counts in thousandths, so the same quarter is 250.
    EXPECT_EQ(surface.progressBar()->value(), 250);
    EXPECT_FALSE(surface.progressSpinner()->isVisible());

    // Once the server says "success" the lists are read again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return installedModelNames(surface).contains(QStringLiteral("mistral:7b")); }, 30000));
    // The installed list is filled before the catalogue answers, so the Available badge can be
    // checked only after this second wait.
    ASSERT_TRUE(connected(surface));
    EXPECT_FALSE(surface.showsProgress());
    EXPECT_EQ(surface.statusLabel()->text(), QStringLiteral("Connected locally \u00B7 version 0.5.7 \u00B7 3 models"));
    EXPECT_EQ(surface.tabButton(Tab::available)->badge(), QStringLiteral("2"));
    // A reset would make the view forget its current row. One insertion and no reset means the
    // list was changed in place.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserts.count(), 1);
    EXPECT_EQ(surface.installedModels().rowAt(chosenInstalledRow(surface)).name, QStringLiteral("llama3:8b"));
    // Kept in a variable of its own, so the iterator found below still points into a living list.
    const auto body = server.requests();
    const auto pull = std::find_if(body.begin(), body.end(), [](const auto &r) { return r.path == "/api/pull"; });
    ASSERT_NE(pull, body.end());
    EXPECT_EQ(QJsonDocument::fromJson(pull->body).object().value(QStringLiteral("model")).toString(), QStringLiteral("mistral:7b"));
}

// Cancels while the stream still has seconds to go, then checks that the rest of it has no effect.
TEST_F(OllamaSurfaceTest, CancelMidPullReturnsToTheNameFieldAndInstallsNothing)
{
    server.route("POST", "/api/pull", slowPull());
    QuelboOllamaSurface &surface = show();
    ASSERT_TRUE(connected(surface));
    surface.model().setSelectedListTab(Tab::available);
    // The blanks are typed on purpose. The title below shows the trimmed name, while the field
    // keeps the text exactly as typed, even after the cancel.
    QTest::keyClicks(surface.modelNameField(), QStringLiteral(" qwen2:0.5b "));
    ASSERT_TRUE(surface.downloadButton()->isEnabled());
    // Return in the field starts the download just as the button would.
    QTest::keyClick(surface.modelNameField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return surface.progressBar()->isVisible(); }, 30000));
    EXPECT_EQ(surface.progressTitle()->text(), QStringLiteral("Downloading qwen2:0.5b"));

    QTest::mouseClick(surface.cancelButton(), Qt::LeftButton);
    // Checked straight after the click, without waiting for the server to notice.
    EXPECT_FALSE(surface.showsProgress());
    EXPECT_EQ(surface.modelNameField()->text(), QStringLiteral(" qwen2:0.5b "));
    EXPECT_TRUE(surface.catalogDelegate()->downloadsEnabled());
    // Nothing follows from the stopped stream: no error, no refresh.
    QTest::qWait(600);
    EXPECT_EQ(surface.model().errorMessage(), std::nullopt);
    EXPECT_FALSE(surface.model().isRefreshing());
    EXPECT_EQ(installedModelNames(surface), (QStringList{"llama3:8b", "phi3:mini"}));
}

// The view built again around a running download (a theme change rebuilds
// the right column) shows that download, as long as its manager has an owner
// of its own.
TEST_F(OllamaSurfaceTest, AViewBuiltAgainShowsTheRunningDownload)
{
    server.route("POST", "/api/pull", slowPull());
    // Owns the manager, so the manager survives when the first view is destroyed. It is declared
    // before both views and therefore outlives them.
    QObject owner;
    auto *manager = new QuelboOllamaSurfaceModel(QuelboOllamaSurfaceModel::Server::forClient(QuelboOllamaClient(
                                                     server.url(), makeQuelboAssistantSession(), server.url(QStringLiteral("/library/api/tags")))),
                                                 &owner);
    const QuelboChromeColors ink = QuelboChromeColors::current(nullptr);
    auto first = std::make_unique<QuelboOllamaSurface>(QuelboOllamaSurface::Window{}, ink, QuelboToolSurfaceLayout::vertical, manager);
    first->resize(360, 720);
    first->show();
    ASSERT_TRUE(connected(*first));
    manager->pull(QStringLiteral("qwen2:0.5b"));
    // Waits for a percent, so the download is well under way and past its placeholder when the
    // view goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->progressStatusLabel()->text().contains(u'%'); }, 30000))
        << first->progressStatusLabel()->text().toStdString();
    // Destroys the view in the middle of the download. The manager and its stream must carry on
    // without it.
    first.reset();

    QuelboOllamaSurface again(QuelboOllamaSurface::Window{}, ink, QuelboToolSurfaceLayout::vertical, manager);
    again.resize(360, 720);
    again.show();
    EXPECT_EQ(&again.model(), manager);
    // No signal announces a download that started earlier, so the new view has to read the
    // manager's state while it is being built.
    EXPECT_TRUE(again.showsProgress());
    EXPECT_EQ(again.progressTitle()->text(), QStringLiteral("Downloading qwen2:0.5b"));
    EXPECT_FALSE(again.catalogDelegate()->downloadsEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.progressStatusLabel()->text().contains(u'%'); }, 30000));
    // Cancelled on the manager and not through the button, so this also shows that the new view
    // follows its signals.
    manager->cancelPull();
    EXPECT_FALSE(again.showsProgress());
}

// The server has already answered with status 200 when the error arrives, so only the line inside
// the stream can reveal it.
TEST_F(OllamaSurfaceTest, APullTheServerEndsWithAnErrorSaysSoAndListsNothing)
{
    server.route("POST", "/api/pull", [this](const TestHttpServer::Request &) {
        pulled = true; // a refresh now would list the model
        return streamed({"{\"status\":\"pulling manifest\"}\n{\"err", "or\":\"pull model manifest: file does not exist\"}\n"}, 50);
    });
    QuelboOllamaSurface &surface = show();
    ASSERT_TRUE(connected(surface));
    surface.model().setSelectedListTab(Tab::available);
    QTest::keyClicks(surface.modelNameField(), QStringLiteral("mistral:7b"));
    QTest::mouseClick(surface.downloadButton(), Qt::LeftButton);
    // Progress disappears on success as well as on failure; the checks below tell which one it
    // was.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !surface.showsProgress(); }, 30000));

    // In the server's own words.
    EXPECT_EQ(surface.statusLabel()->text(), QStringLiteral("Ollama reported: pull model manifest: file does not exist."));
    EXPECT_EQ(surface.statusLabel()->colour(), QuelboChromeColors::current(nullptr).colour(QuelboColourRole::error));
    EXPECT_EQ(surface.modelNameField()->text(), QStringLiteral("mistral:7b"));
    // With pulled set, a refresh would bring in mistral:7b. Its absence from the list confirms
    // that none was made.
    EXPECT_FALSE(surface.model().isRefreshing());
    EXPECT_EQ(installedModelNames(surface), (QStringList{"llama3:8b", "phi3:mini"}));
}

// Two surfaces on the same server must not share a selection or a tab.
TEST_F(OllamaSurfaceTest, TheDockAndTheColumnEachKeepTheirOwnManager)
{
    QuelboOllamaSurface &dock = show(QuelboToolSurfaceLayout::horizontal);
    QuelboOllamaSurface &column = show(QuelboToolSurfaceLayout::vertical);
    ASSERT_TRUE(connected(dock));
    ASSERT_TRUE(connected(column));
    clickInstalledModel(column, 1);
    EXPECT_EQ(column.detailsName()->text(), QStringLiteral("phi3:mini"));
    EXPECT_EQ(dock.detailsName()->text(), QStringLiteral("llama3:8b"));
    column.model().setSelectedListTab(Tab::available);
    EXPECT_EQ(dock.model().selectedListTab(), Tab::installed);

    // Shown again while connected, a surface does not ask again.
    const auto asked = server.requests().size();
    dock.hide();
    dock.show();
    EXPECT_FALSE(dock.model().isRefreshing());
    EXPECT_EQ(server.requests().size(), asked);
}

// Uses 200 rows so the list has to scroll, which makes both the keyboard moves and the kept
// position visible.
TEST_F(OllamaSurfaceTest, TheCatalogueIsAKeyboardListThatKeepsItsPlace)
{
    QByteArray many = R"({"models":[)";
    // The numbers run from 1000 to 1199. Having four digits throughout is what makes the search
    // counts further down easy to predict.
    for (int i = 0; i < 200; ++i)
        many += (i ? "," : "") + QByteArray(R"({"name":"model-)") + QByteArray::number(1000 + i) + R"(:7b","size":1000000})";
    many += "]}";
    server.route("GET", "/library/api/tags", json(many));
    // Counts the download requests, so a key press that starts two would be noticed.
    std::atomic<int> pulls{0};
    server.route("POST", "/api/pull", [&pulls](const TestHttpServer::Request &) {
        ++pulls;
        return streamed({"{\"status\":\"success\"}\n"}, 10);
    });
    QuelboOllamaSurface &surface = show(QuelboToolSurfaceLayout::vertical);
    ASSERT_TRUE(connected(surface));
    surface.model().setSelectedListTab(Tab::available);
    EXPECT_EQ(surface.catalogCountLabel()->text(), QStringLiteral("200/200"));
    ASSERT_EQ(surface.catalogModels().rowCount(), 200);
    EXPECT_EQ(surface.catalogList()->accessibleName(), QStringLiteral("Models from ollama.com"));

    // End reaches the last model; Home and Page Down move as in any list.
    QuelboThemedListView *list = surface.catalogList();
    // Page Down and the scroll position depend on the real height of the viewport, so the list
    // must be laid out before any key is sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible() && list->viewport()->height() > 40; }, 5000))
        << list->isVisible() << " " << list->viewport()->height();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 0) << "the first arrow takes the first row";
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->currentRow(), 199);
    // Being current is not enough; the last row must also have been scrolled into view.
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(list->currentIndex())));
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_PageDown);
    // How far a page goes depends on the row height and the viewport, so only a lower bound is
    // checked.
    EXPECT_GE(list->currentRow(), 1);
    QTest::keyClick(list, Qt::Key_Down);
    const int current = list->currentRow();
    const int scrolled = list->verticalScrollBar()->value();
    // If the list were still at the top, the later check that it stays in place would prove
    // nothing.
    EXPECT_GT(scrolled, 0);

    // A search that keeps the current model takes out only the others.
    QSignalSpy resets(&surface.catalogModels(), &QAbstractItemModel::modelReset);
    const QString currentName = surface.catalogModels().rowAt(current).name;
    // All 200 names contain "model-1", so each typed letter filters again without removing a row.
    // Neither the current model nor the scroll position has a reason to move.
    QTest::keyClicks(surface.catalogSearchField(), QStringLiteral("model-1"));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(surface.catalogModels().rowAt(list->currentRow()).name, currentName);
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled) << "the list stays where it was";
    // The field now reads "model-11", which leaves model-1100 to model-1199: 100 of 200, with
    // model-1100:7b in row 0.
    QTest::keyClicks(surface.catalogSearchField(), QStringLiteral("1"));
    EXPECT_EQ(surface.catalogCountLabel()->text(), QStringLiteral("100/200"));
    EXPECT_EQ(surface.catalogModels().rowAt(0).name, QStringLiteral("model-1100:7b"));

    // Return on the current row downloads that model.
    list->setFocus();
    // The earlier current model is among those filtered out, so Home sets a known row before
    // Return is pressed.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Return);
    // The name comes from the filtered list. Row 0 of the full catalogue would have been
    // model-1000:7b.
    EXPECT_EQ(surface.model().pullingModel(), QStringLiteral("model-1100:7b"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !surface.model().pullingModel(); }, 30000));
    EXPECT_EQ(pulls.load(), 1);
}
