// The assistant column photographed. Its parts alone: a reply with every
// kind of block, the header chips, the review strip and the composer, and
// the review of a two-file edit. Then a project window over a local server
// at Ollama's address: connected and empty, a streamed answer with code, an
// agent's proposed edit, its review, and the window after approval.
#include "apps/quelbo/assistant/views/QuelboAssistantChip.h"
#include "tests/support/OfflineHelperUpdates.h"
#include "apps/quelbo/assistant/views/QuelboAssistantComposer.h"
#include "apps/quelbo/assistant/views/QuelboAssistantReviewStrip.h"
#include "apps/quelbo/assistant/views/QuelboAssistantTranscriptRow.h"
#include "apps/quelbo/assistant/views/QuelboEditReviewDialog.h"
#include "apps/quelbo/assistant/model/QuelboAssistantChatModel.h"
#include "apps/quelbo/assistant/views/QuelboAssistantChatView.h"
#include "apps/quelbo/assistant/views/QuelboAssistantChip.h"
#include "apps/quelbo/assistant/views/QuelboAssistantPanelWindow.h"
#include "apps/quelbo/assistant/chat/QuelboAssistantPanel.h"
#include "apps/quelbo/assistant/core/QuelboCloudAssistantProvider.h"
#include "apps/quelbo/preferences/model/QuelboAIProvidersPreferenceModel.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboFuture.h"
#include "apps/quelbo/shell/QuelboWorkspaceSurfaceRegistration.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"
#include "tests/apps/quelbo/assistant/views/LocalOllama.h"
#include "tests/support/ShotSupport.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

using ShotSupport::settle;
using ShotSupport::waitFor;
using ShotSupport::write;

namespace {

// A column on the window's panel colour, as the right column is.
class Column : public QWidget {
public:
    explicit Column(const QuelboChromeColors &ink)
        : ink_(ink)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ink_.colour(QuelboColourRole::canvas));
    }

private:
    QuelboChromeColors ink_;
};

const char *sampleReply = "## Reading the file\n\n"
                    "Use **pathlib** to read it in one call; see the [pathlib docs](https://docs.python.org/3/library/pathlib.html).\n\n"
                    "- `read_text()` returns a `str`\n"
                    "  - pass `encoding=\"utf-8\"` explicitly\n"
                    "1. Build the path\n"
                    "2. Read it\n\n"
                    "```python\nfrom pathlib import Path\n\ntext = Path(\"data/readings.csv\").read_text(encoding=\"utf-8\")\nprint(len(text.splitlines()), \"lines\")\n```\n"
                    "That is all.";

const char *statsSource = "\"\"\"Small statistics helpers for the weather report.\"\"\"\n\n\n"
                          "def mean(values):\n    return sum(values) / len(values)\n\n\n"
                          "def spread(values):\n    return max(values) - min(values)\n";

const char *documentedSource = "\"\"\"Small statistics helpers for the weather report.\"\"\"\n\n\n"
                               "def mean(values):\n    \"\"\"The arithmetic mean of a non-empty sequence.\"\"\"\n"
                               "    if not values:\n        raise ValueError(\"mean() needs at least one value\")\n"
                               "    return sum(values) / len(values)\n\n\n"
                               "def spread(values):\n    return max(values) - min(values)\n";

QStringList reply(const QJsonArray &messages)
{
    const QString last = LocalOllama::lastContent(messages);
    if (last.startsWith(QStringLiteral("What does")))
        return {QStringLiteral("## stats.py\n\nTwo helpers, both over a list of readings:\n\n"),
                QStringLiteral("- **mean** divides the sum by the count\n- **spread** is the range, `max - min`\n\n"),
                QStringLiteral("An empty list makes `mean` divide by zero:\n\n```python\n>>> mean([])\n"),
                QStringLiteral("ZeroDivisionError: division by zero\n```\n\nSee [statistics.fmean](https://docs.python.org/3/library/statistics.html).")};
    if (last.contains(QStringLiteral("Where are the readings?")))
        return {QStringLiteral("## Readings\n\nThey are read by **main.py** from `/home/user/Projects/weather-report/data/"
                               "station_readings_2026_december.csv`, one value per line.")};
    if (last.startsWith(QStringLiteral("Make mean")))
        return {QStringLiteral("```quelbo-tool\n{\"tool\":\"read_files\",\"paths\":[\"stats.py\"]}\n```")};
    return {QStringLiteral("`mean` now documents itself and refuses an empty list with a clear error.\n"),
            QStringLiteral("```quelbo-edit:stats.py\n"), QString::fromUtf8(documentedSource), QStringLiteral("```")};
}

void type(QuelboAssistantChatView &column, const QString &text)
{
    column.composer()->field()->setPlainText(text);
    Q_EMIT column.composer()->sendRequested();
}

} // namespace

int main(int argc, char **argv)
{
    const ShotSupport::Program program(argc, argv);
    const QString prefix = program.options.prefix();

    Column column(QuelboChromeColors::current(nullptr));
    const QuelboChromeColors ink = QuelboChromeColors::current(&column);
    column.resize(380, 900);
    auto *layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(0);

    auto *chips = new QHBoxLayout;
    chips->setContentsMargins(8, 0, 8, 8);
    chips->setSpacing(5);
    chips->addWidget(new QuelboAssistantChip(QStringLiteral("Ollama"), ink, QStringLiteral("Assistant provider"), true));
    chips->addWidget(new QuelboAssistantChip(QStringLiteral("qwen2.5-coder:7b-instruct"), ink, QStringLiteral("Assistant model"), false), 1);
    auto *disabled = new QuelboAssistantChip(QStringLiteral("No model"), ink, QStringLiteral("Assistant model"), false);
    disabled->setEnabled(false);
    chips->addWidget(disabled);
    layout->addLayout(chips);

    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(8, 4, 8, 9);
    rows->setSpacing(7);
    auto *request = new QuelboAssistantTranscriptRow(ink, {});
    request->setContent({QuelboAssistantMessage::Role::user, QStringLiteral("How do I read data/readings.csv?"), false, false, false, false});
    rows->addWidget(request);
    auto *answer = new QuelboAssistantTranscriptRow(ink, {});
    answer->setContent({QuelboAssistantMessage::Role::assistant, QString::fromUtf8(sampleReply), false, false, false, false});
    rows->addWidget(answer);
    auto *refused = new QuelboAssistantTranscriptRow(ink, {});
    refused->setContent({QuelboAssistantMessage::Role::assistant,
                         QStringLiteral("I tried to update the settings file.\n```quelbo-edit:../settings.py\nDEBUG = False\n```"),
                         false, false, false, false,
                         {QStringLiteral("The edit of \u201c../settings.py\u201d was refused: it is outside this project.")}});
    rows->addWidget(refused);
    auto *stopped = new QuelboAssistantTranscriptRow(ink, {});
    stopped->setContent({QuelboAssistantMessage::Role::assistant, QString(), true, false, false, false});
    rows->addWidget(stopped);
    auto *cut = new QuelboAssistantTranscriptRow(ink, {}, [] {});
    cut->setContent({QuelboAssistantMessage::Role::assistant, QStringLiteral("Read it with `Path.read_text()` and split"),
                     false, false, false, false, {}, false,
                     QStringLiteral("Cut off: the connection closed before the reply ended"), false});
    rows->addWidget(cut);
    auto *limited = new QuelboAssistantTranscriptRow(ink, {}, [] {});
    limited->setContent({QuelboAssistantMessage::Role::assistant,
                         QStringLiteral("Anthropic is temporarily rate limited. Try again in 7 seconds."), false, false, false,
                         false, {}, true, QStringLiteral("Anthropic is temporarily rate limited. Try again in 7 seconds."), true});
    rows->addWidget(limited);
    layout->addLayout(rows);
    layout->addStretch(1);

    auto *strip = new QuelboAssistantReviewStrip(ink, {});
    strip->setCount(2);
    layout->addWidget(strip);
    auto *composer = new QuelboAssistantComposer(ink);
    composer->setFileName(QStringLiteral("report.py"));
    composer->setPrompt(QStringLiteral("Add a test for summary()"));
    composer->setState(true, false);
    layout->addWidget(composer);

    column.show();
    settle(300);
    column.grab().save(prefix + "assistant-parts.png");


    const QUrl project = QUrl::fromLocalFile(program.home.path() + QStringLiteral("/Projects/weather-report"));
    const auto file = [&project](const char *path) { return QUrl::fromLocalFile(project.path() + "/" + path); };
    const QList<QuelboAssistantEditProposal> proposals{
        {project, file("report.py"),
         "class Report:\n    def __init__(self, values):\n        self.values = values\n\n    def summary(self):\n"
         "        return f\"mean {sum(self.values) / len(self.values):.1f}\"\n",
         "class Report:\n    def __init__(self, values):\n        self.values = list(values)\n\n    def summary(self):\n"
         "        if not self.values:\n            return \"no readings\"\n"
         "        return f\"mean {sum(self.values) / len(self.values):.1f}\"\n"},
        {project, file("tests/test_report.py"), QString(),
         "from report import summary\n\n\ndef test_empty():\n    assert summary([]) == \"no readings\"\n"},
    };
    QuelboEditReviewDialog *dialog = QuelboEditReviewDialog::present(proposals, &column, {});
    settle(400);
    dialog->grab().save(prefix + "edit-review.png");
    dialog->showFile(1);
    settle(200);
    dialog->grab().save(prefix + "edit-review-new-file.png");
    dialog->reject();
    column.hide();

    // The places of the window this program makes, as the application fills them.
    const auto surfaces = std::make_shared<QuelboWorkspaceSurfaceFactories>();
    registerWorkspaceSurfaces(*surfaces, offlineHelperClient(), offlineHelperUpdates());
    const QString folder = program.home.path() + QStringLiteral("/Projects/weather-report");
    write(folder + "/stats.py", statsSource);
    write(folder + "/main.py", "from stats import mean\n\nprint(mean([12, 15, 9]))\n");
    auto session = std::make_shared<QuelboWorkspaceSession>(QUrl::fromLocalFile(folder), QuelboWorkspaceSession::Services{.model = {.helperClient = &offlineHelperClient()}, .surfaces = surfaces});
    QuelboWorkspaceModel &model = session->model();
    workspaceParts(model).layoutModel.showRightColumn(QuelboRightColumnSurface::assistant);
    QuelboProjectWindow window(session);
    window.resize(1280, 800);
    window.show();
    settle(800);
    workspaceParts(model).editorTabs.openFile(QUrl::fromLocalFile(folder + "/stats.py"));
    settle(4000); // the editor page loads in the web engine
    // No server yet: the column says what is missing and offers the set-up.
    QuelboAssistantChatView *chat = window.findChild<QuelboAssistantChatView *>();
    if (!chat || !waitFor([&] { return !chat->chat().isLoading(); }, 20000)) {
        qWarning("The assistant did not give up on the missing server.");
        return 1;
    }
    settle(300);
    ShotSupport::shot(window).save(prefix + "window-no-provider.png");

    // The whole window against a local server at Ollama's address.
    std::unique_ptr<TestHttpServer> ollama =
        LocalOllama::start({QStringLiteral("llama3.2:latest"), QStringLiteral("qwen2.5-coder:7b")}, reply, 10000);
    if (!ollama) {
        qWarning("Port %d is taken; no window shots.", int(LocalOllama::port));
        return 1;
    }
    chat->chat().refreshModels();
    if (!waitFor([&] { return chat->statusLabel()->text() == u"Connected"; }, 20000)) {
        qWarning("The assistant did not connect.");
        return 1;
    }
    settle(300);
    ShotSupport::shot(window).save(prefix + "window-connected.png");

    type(*chat, QStringLiteral("What does stats.py do?"));
    waitFor([&] { return chat->rows().size() == 2 && !chat->chat().isGenerating(); });
    settle(400);
    ShotSupport::shot(window).save(prefix + "window-answer.png");

    chat->modeChip()->menu()->actions()[1]->trigger();
    type(*chat, QStringLiteral("Make mean refuse an empty list"));
    waitFor([&] { return !chat->chat().pendingEdits().isEmpty() && !chat->chat().isGenerating(); });
    settle(400);
    ShotSupport::shot(window).save(prefix + "window-proposal.png");

    QuelboEditReviewDialog *review = chat->reviewPendingEdits();
    settle(600);
    if (review)
        ShotSupport::shot(*review).save(prefix + "window-review.png");
    if (review)
        review->accept();
    waitFor([&] { return chat->chat().pendingEdits().isEmpty(); });
    settle(2500); // the editor reloads the written file
    ShotSupport::shot(window).save(prefix + "window-applied.png");

    // Undo takes the applied edit back in the editor, unsaved.
    workspaceParts(model).editorBridge.performCommand(QStringLiteral("undo"));
    settle(1500);
    ShotSupport::shot(window).save(prefix + "window-undone.png");

    // The chat window beside it: its context from the start, then a plain
    // reply whose long path wraps, then a web link dropped on it.
    QuelboAssistantPanelWindow *panelWindow = QuelboAssistantPanelWindow::showBeside(&window, *session);
    QuelboAssistantPanel *panel = panelWindow->panel();
    waitFor([&] { return panel->connection().kind == QuelboAssistantPanelConnection::Kind::ready && panel->context().fileURL; });
    settle(400);
    ShotSupport::shot(*panelWindow).save(prefix + "chat-window-context.png");
    panel->composer()->setText(QStringLiteral("Where are the readings?"));
    panel->sendOrStop();
    waitFor([&] { return panel->messages().size() == 2; });
    settle(400);
    QMimeData link;
    link.setUrls({QUrl(QStringLiteral("https://example.org/readings.csv"))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &link, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &link, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &drop);
    settle(300);
    ShotSupport::shot(*panelWindow).save(prefix + "chat-window-reply.png");

    // A chat window on Anthropic, played by a local server that knows one
    // key: a wrong key saved in the settings, then the right one, then none.
    // Nobody presses Check; the settings' change reaches the window.
    TestHttpServer anthropic;
    if (!anthropic.listen())
        return 1;
    anthropic.route("GET", "/v1/models", [](const TestHttpServer::Request &request) {
        if (request.headers.value("x-api-key") != "sk-ant-good")
            return TestHttpServer::Response{401, {{"Content-Type", "application/json"}},
                                            R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})"};
        return TestHttpServer::Response{200, {{"Content-Type", "application/json"}},
                                        R"({"data":[{"id":"claude-sonnet-test","created_at":"2026-06-01T00:00:00Z"}]})"};
    });
    QuelboSettingsStore defaults(program.home.path() + QStringLiteral("/shots-defaults.json"));
    defaults.setValue(QStringLiteral("Quelbo.Assistant.SelectedProvider"), QStringLiteral("anthropic"));
    QuelboAIProvidersPreferenceModel settingsPane;
    settingsPane.selectProvider(QuelboAssistantProviderID::anthropic);
    const auto saveKey = [&](const QString &key) {
        settingsPane.setAPIKey(key);
        settingsPane.saveKey();
        return waitFor([&] { return settingsPane.state().hasStoredKey && settingsPane.state().apiKey.isEmpty(); }, 20000);
    };
    if (!saveKey(QStringLiteral("sk-ant-wrong"))) {
        qWarning("The keyring did not take the key.");
        return 1;
    }
    QuelboAssistantPanel::Services cloud;
    cloud.defaults = &defaults;
    cloud.makeProvider = [url = anthropic.url()](QuelboAssistantProviderID id, const QuelboAssistantCredentialStore &store) {
        const auto apiKey = [store, id] {
            return QuelboFuture::then(store.apiKey(id),
                                      [](const QuelboAssistantCredentialStore::Result<std::optional<QString>> &key)
                                          -> QuelboAssistantResult<std::optional<QString>> {
                                          if (!key)
                                              return std::unexpected(key.error());
                                          return *key;
                                      });
        };
        return std::make_unique<QuelboCloudAssistantProvider>(id, apiKey, makeQuelboAssistantSession(), url);
    };
    QuelboAssistantPanel keyed(cloud);
    keyed.setWindowTitle(QStringLiteral("Assistant Chat"));
    keyed.resize(380, 520);
    keyed.show();
    using Kind = QuelboAssistantPanelConnection::Kind;
    const auto shotOnce = [&](Kind kind, const char *name) {
        if (!waitFor([&] { return keyed.connection().kind == kind; }, 20000))
            qWarning("The chat window did not reach the state of %s.", name);
        settle(300);
        ShotSupport::shot(keyed).save(prefix + name);
    };
    shotOnce(Kind::unavailable, "chat-window-key-rejected.png");
    saveKey(QStringLiteral("sk-ant-good"));
    shotOnce(Kind::ready, "chat-window-key-fixed.png");
    settingsPane.removeKey();
    shotOnce(Kind::needsAPIKey, "chat-window-key-removed.png");
    return 0;
}
