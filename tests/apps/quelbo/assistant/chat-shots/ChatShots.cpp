// The assistant column's parts photographed: a reply with every kind of
// block, the header chips, the review strip and the composer; then the
// review of a two-file edit.
#include "apps/quelbo/assistant/views/QuelboAssistantChip.h"
#include "apps/quelbo/assistant/views/QuelboAssistantComposer.h"
#include "apps/quelbo/assistant/views/QuelboAssistantReviewStrip.h"
#include "apps/quelbo/assistant/views/QuelboAssistantTranscriptRow.h"
#include "apps/quelbo/assistant/views/QuelboEditReviewDialog.h"
#include "tests/support/ShotSupport.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using ShotSupport::settle;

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
        painter.fillRect(rect(), ink_.palette.canvas);
    }

private:
    QuelboChromeColors ink_;
};

const char *reply = "## Reading the file\n\n"
                    "Use **pathlib** to read it in one call; see the [pathlib docs](https://docs.python.org/3/library/pathlib.html).\n\n"
                    "- `read_text()` returns a `str`\n"
                    "  - pass `encoding=\"utf-8\"` explicitly\n"
                    "1. Build the path\n"
                    "2. Read it\n\n"
                    "```python\nfrom pathlib import Path\n\ntext = Path(\"data/readings.csv\").read_text(encoding=\"utf-8\")\nprint(len(text.splitlines()), \"lines\")\n```\n"
                    "That is all.";

} // namespace

int main(int argc, char **argv)
{
    const ShotSupport::Program program(argc, argv);
    const QString prefix = program.options.prefix();

    Column column(QuelboChromeColors::current(nullptr));
    const QuelboChromeColors ink = QuelboChromeColors::current(&column);
    column.resize(380, 720);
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
    answer->setContent({QuelboAssistantMessage::Role::assistant, QString::fromUtf8(reply), false, false, false, false});
    rows->addWidget(answer);
    auto *stopped = new QuelboAssistantTranscriptRow(ink, {});
    stopped->setContent({QuelboAssistantMessage::Role::assistant, QString(), true, false, false, false});
    rows->addWidget(stopped);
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
    return 0;
}
