#include "apps/quelbo/assistant/model/QuelboAssistantPanelPrompt.h"
#include "support/LogCapture.h" // prints QString values in failures

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Prompt = QuelboAssistantPanelPrompt;
using Role = QuelboAssistantMessage::Role;

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);

QuelboAssistantAttachment attachment(const char *name, const char *mediaType, QByteArray data)
{
    return {QString::fromUtf8(name), QString::fromUtf8(mediaType), std::move(data)};
}

// A project folder with a source file and a secret beside it.
class AssistantPanelPromptTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString root() const { return dir.path() + QStringLiteral("/shop"); }

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(root()));
        for (const char *name : {"main.py", ".env"}) {
            QFile file(root() + QLatin1Char('/') + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x\n");
        }
    }

    QuelboAssistantContext context(const char *file = "main.py") const
    {
        QuelboAssistantContext c;
        c.projectURL = QUrl::fromLocalFile(root());
        c.fileURL = QUrl::fromLocalFile(root() + QLatin1Char('/') + QLatin1String(file));
        c.currentFileContent = QStringLiteral("def total(items):\n    return sum(items)\n");
        c.selectedText = QStringLiteral("  sum(items)\n");
        c.projectOverview = QStringLiteral("\nShop: a small store backend.\n\n");
        return c;
    }
};

} // namespace

TEST_F(AssistantPanelPromptTest, PromptWithoutContextIsTheRequestAlone)
{
    EXPECT_EQ(Prompt::contextualPrompt(QStringLiteral("What is a generator?"), {}, {}, {}),
              QStringLiteral("User request:\nWhat is a generator?"));
}

TEST_F(AssistantPanelPromptTest, PromptWithEveryContextBlock)
{
    const QList attachments{attachment("notes.txt", "text/plain", "call <total> & \"sum\""),
                            attachment("plot.png", "image/png", "\x89PNG")};
    EXPECT_EQ(Prompt::contextualPrompt(QStringLiteral("Explain total"), attachments, context(), {}),
              QStringLiteral("User request:\nExplain total\n\n"
                             "<quelbo-project-overview>\nShop: a small store backend.\n</quelbo-project-overview>\n\n"
                             "<quelbo-current-file name=\"main.py\">\ndef total(items):\n    return sum(items)\n\n"
                             "</quelbo-current-file>\n\n"
                             "<quelbo-selection file=\"main.py\">\nsum(items)\n</quelbo-selection>\n\n"
                             "<quelbo-attachment name=\"notes.txt\">\ncall <total> & \"sum\"\n</quelbo-attachment>"));
}

TEST_F(AssistantPanelPromptTest, SwitchedOffRefusedOrBlankContextIsLeftOut)
{
    const QString requestOnly = QStringLiteral("User request:\nq");
    Prompt::Options none;
    none.projectOverview = none.currentFile = none.selection = false;
    EXPECT_EQ(Prompt::contextualPrompt(QStringLiteral("q"), {}, context(), none), requestOnly);

    // A secret file gives neither its text nor its selection.
    const QString secret = Prompt::contextualPrompt(QStringLiteral("q"), {}, context(".env"), {});
    EXPECT_FALSE(secret.contains(QStringLiteral("quelbo-current-file")));
    EXPECT_FALSE(secret.contains(QStringLiteral("quelbo-selection")));
    EXPECT_TRUE(secret.contains(QStringLiteral("quelbo-project-overview")));

    // A file outside the project is refused the same way.
    auto outside = context();
    outside.fileURL = QUrl::fromLocalFile(dir.path() + QStringLiteral("/other.py"));
    EXPECT_FALSE(Prompt::contextualPrompt(QStringLiteral("q"), {}, outside, {}).contains(QStringLiteral("<quelbo-current-file")));

    auto blank = context();
    blank.projectOverview = QStringLiteral(" \n\n  ");
    blank.selectedText = QStringLiteral("\n");
    blank.currentFileContent.reset();
    EXPECT_EQ(Prompt::contextualPrompt(QStringLiteral("q"), {}, blank, {}), requestOnly);

    // Without a project there is no overview.
    auto noProject = context();
    noProject.projectURL.reset();
    EXPECT_FALSE(Prompt::projectOverviewForPrompt(noProject));
}

TEST_F(AssistantPanelPromptTest, LongContextIsCutToItsLimit)
{
    auto c = context();
    c.currentFileContent = QString(24001, QLatin1Char('a'));
    c.projectOverview = QString(9000, QLatin1Char('o'));
    c.selectedText = QString(8001, QLatin1Char('s'));
    const QString prompt = Prompt::contextualPrompt(QStringLiteral("q"), {}, c, {});
    EXPECT_TRUE(prompt.contains(QStringLiteral("\">\n") + QString(24000, QLatin1Char('a')) + QStringLiteral("\n</quelbo-current-file>")));
    EXPECT_TRUE(prompt.contains(QStringLiteral(">\n") + QString(8000, QLatin1Char('o')) + QStringLiteral("\n</quelbo-project-overview>")));
    EXPECT_TRUE(prompt.contains(QStringLiteral(">\n") + QString(8000, QLatin1Char('s')) + QStringLiteral("\n</quelbo-selection>")));
    EXPECT_FALSE(Prompt::includesCompleteFile(c, {}));

    // Limits count characters as the user sees them, not UTF-16 units.
    c.currentFileContent = QString(24000, QLatin1Char('a')).replace(0, 1, QStringLiteral("👍🏽"));
    EXPECT_TRUE(Prompt::includesCompleteFile(c, {}));
    c.currentFileContent.reset(); // an allowed file without text still counts as complete
    EXPECT_TRUE(Prompt::includesCompleteFile(c, {}));
    EXPECT_FALSE(Prompt::includesCompleteFile(context(".env"), {}));
    Prompt::Options off;
    off.currentFile = false;
    EXPECT_FALSE(Prompt::includesCompleteFile(context(), off));
}

TEST_F(AssistantPanelPromptTest, AttachmentTags)
{
    const QList attachments{attachment("a\"b<c>&.txt", "text/plain", "x < y"), attachment("p.jpg", "image/jpeg", "t"),
                            attachment("bin.dat", "application/octet-stream", QByteArray("\xff\xfe\x00", 3)),
                            attachment("IMAGE.txt", "IMAGE/PNG", "caps are no picture")};
    EXPECT_EQ(Prompt::attachmentTags(attachments),
              (QStringList{QStringLiteral("<quelbo-attachment name=\"a_b_c__.txt\">\nx < y\n</quelbo-attachment>"),
                           QStringLiteral("<quelbo-attachment name=\"IMAGE.txt\">\ncaps are no picture\n</quelbo-attachment>")}));
}

TEST_F(AssistantPanelPromptTest, SystemPromptIsSeventeenLines)
{
    const QString prompt = Prompt::systemPrompt();
    const QStringList lines = prompt.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 17);
    EXPECT_FALSE(prompt.endsWith(QLatin1Char('\n')));
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("You are the AI Assistant inside Quelbo.")));
    EXPECT_EQ(lines[6], QStringLiteral(R"({"action":"run-project-task","task":"test"})"));
    EXPECT_EQ(lines[10], QStringLiteral(R"({"action":"run-active-configuration"})"));
    EXPECT_EQ(lines[14], QStringLiteral(R"({"action":"install-project-dependencies"})"));
    EXPECT_EQ(lines[15], QStringLiteral("```"));
}

TEST_F(AssistantPanelPromptTest, TurnDecisions)
{
    const QStringList models{QStringLiteral("llama3.2")};
    const auto decide = [&](const QString &text, std::optional<QString> model = QStringLiteral("llama3.2"),
                            QList<QuelboAssistantAttachment> attachments = {}) {
        return Prompt::prepareTurn(text, attachments, {}, model, models, QStringLiteral("Ollama"), english);
    };
    using Outcome = Prompt::TurnDecision::Outcome;

    EXPECT_EQ(decide(QStringLiteral(" \n ")).outcome, Outcome::ignore);

    const QString longest = QString(4000, QLatin1Char('w'));
    const auto atLimit = decide(QStringLiteral("\n\n") + longest + QStringLiteral("\n \n"));
    EXPECT_EQ(atLimit.outcome, Outcome::send);
    EXPECT_EQ(atLimit.turn.text, longest);

    const auto over = decide(longest + QLatin1Char('w'));
    EXPECT_EQ(over.outcome, Outcome::refuse);
    EXPECT_EQ(over.refusal, QStringLiteral("Messages are limited to 4,000 characters."));

    for (const std::optional<QString> &model : {std::optional<QString>(), std::optional(QStringLiteral("No Models")),
                                                std::optional(QStringLiteral("mistral"))}) {
        const auto refused = decide(QStringLiteral("hi"), model);
        EXPECT_EQ(refused.outcome, Outcome::refuse);
        EXPECT_EQ(refused.refusal, QStringLiteral("Select an available Ollama model before sending."));
    }
}

TEST_F(AssistantPanelPromptTest, AttachmentOnlyTurnAndWhatTheHistoryKeeps)
{
    const QList attachments{attachment("a.png", "image/png", "A"), attachment("notes.md", "text/markdown", "# N"),
                            attachment("b.jpg", "image/jpeg", "B")};
    const auto decision = Prompt::prepareTurn(QStringLiteral("  "), attachments, {}, QStringLiteral("m"),
                                              {QStringLiteral("m")}, QStringLiteral("Ollama"), english);
    ASSERT_EQ(decision.outcome, Prompt::TurnDecision::Outcome::send);
    const auto &turn = decision.turn;
    EXPECT_EQ(turn.submittedText, QString());
    EXPECT_EQ(turn.text, QStringLiteral("Analyze the attached files."));
    EXPECT_EQ(turn.transcriptText, QStringLiteral("Analyze the attached files.\n\nAttached: a.png, notes.md, b.jpg"));
    EXPECT_EQ(turn.historyMessage.role, Role::user);
    EXPECT_EQ(turn.historyMessage.content, QStringLiteral("Analyze the attached files.\n\n"
                                                          "<quelbo-attachment name=\"notes.md\">\n# N\n</quelbo-attachment>"));
    EXPECT_EQ(turn.historyMessage.attachments, (QList{attachments[0], attachments[2]}));

    // The request's last message carries the context, the text block after it and only the pictures.
    const auto request = Prompt::requestMessages(turn.text, turn.history, attachments, context(), {});
    ASSERT_EQ(request.size(), 2);
    EXPECT_EQ(request[1].attachments, (QList{attachments[0], attachments[2]}));
    EXPECT_TRUE(request[1].content.endsWith(QStringLiteral("</quelbo-selection>\n\n"
                                                           "<quelbo-attachment name=\"notes.md\">\n# N\n</quelbo-attachment>")));
    EXPECT_FALSE(turn.historyMessage.content.contains(QStringLiteral("quelbo-current-file")));
}

TEST_F(AssistantPanelPromptTest, RequestCarriesTheRecentHistoryCut)
{
    QList<QuelboAssistantMessage> messages;
    for (int i = 0; i < 13; ++i)
        messages.append({i % 2 ? Role::assistant : Role::user, QStringLiteral("m%1").arg(i), {}});
    messages[5].content = QString(9000, QLatin1Char('r'));
    const QuelboAssistantAttachment picture = attachment("p.png", "image/png", "P");
    messages[2].attachments = {picture};

    const auto decision = Prompt::prepareTurn(QStringLiteral("next"), {}, messages, QStringLiteral("m"),
                                              {QStringLiteral("m")}, QStringLiteral("Ollama"), english);
    const auto request = Prompt::requestMessages(decision.turn.text, decision.turn.history, {}, {}, {});
    ASSERT_EQ(request.size(), 14);
    EXPECT_EQ(request.front(), (QuelboAssistantMessage{Role::system, Prompt::systemPrompt(), {}}));
    EXPECT_EQ(request[1].content, QStringLiteral("m1")); // m0 is the oldest and stays behind
    EXPECT_EQ(request[1].role, Role::assistant);
    EXPECT_EQ(request[2].attachments, QList{picture});
    EXPECT_EQ(request[5].content, QString(8000, QLatin1Char('r')));
    EXPECT_EQ(request.back(), (QuelboAssistantMessage{Role::user, QStringLiteral("User request:\nnext"), {}}));
}

TEST_F(AssistantPanelPromptTest, ContextOptionsAndSummary)
{
    auto c = context();
    auto rows = Prompt::contextOptions(c, {}, 2, english);
    EXPECT_EQ(rows.projectName, QStringLiteral("shop"));
    EXPECT_EQ(rows.overview, (Prompt::ContextOption{QStringLiteral("Include project overview (28 characters)"), true, true}));
    EXPECT_EQ(rows.currentFile, (Prompt::ContextOption{QStringLiteral("Include main.py (40 characters)"), true, true}));
    EXPECT_EQ(rows.selection, (Prompt::ContextOption{QStringLiteral("Include selection (10 characters)"), true, true}));
    EXPECT_EQ(rows.summary, QStringLiteral("project · main.py · selection · 2 attachments"));
    EXPECT_EQ(Prompt::contextOptions(c, {}, 1, english).summary, QStringLiteral("project · main.py · selection · 1 attachment"));

    Prompt::Options off;
    off.projectOverview = off.currentFile = off.selection = false;
    rows = Prompt::contextOptions(c, off, 0, english);
    EXPECT_EQ(rows.summary, QStringLiteral("Nothing attached"));
    EXPECT_FALSE(rows.currentFile.checked);
    EXPECT_TRUE(rows.currentFile.enabled);

    c.currentFileContent = QString(24001, QLatin1Char('a'));
    EXPECT_EQ(Prompt::contextOptions(c, {}, 0, english).currentFile.title,
              QStringLiteral("Include main.py (24,000 of 24,001 characters) — edit review unavailable"));
    c.currentFileContent = QString();
    EXPECT_EQ(Prompt::contextOptions(c, {}, 0, english).currentFile,
              (Prompt::ContextOption{QStringLiteral("Include main.py (0 characters)"), false, false}));

    rows = Prompt::contextOptions(context(".env"), {}, 0, english);
    EXPECT_EQ(rows.currentFile, (Prompt::ContextOption{QStringLiteral("Current file blocked from AI context"), false, false}));
    EXPECT_EQ(rows.selection, (Prompt::ContextOption{QStringLiteral("No editor selection"), false, false}));
    EXPECT_EQ(rows.summary, QStringLiteral("project"));

    rows = Prompt::contextOptions({}, {}, 0, english);
    EXPECT_EQ(rows.projectName, QStringLiteral("No Project"));
    EXPECT_EQ(rows.overview, (Prompt::ContextOption{QStringLiteral("Project overview unavailable"), false, false}));
    EXPECT_EQ(rows.currentFile, (Prompt::ContextOption{QStringLiteral("No current file"), false, false}));
}

TEST_F(AssistantPanelPromptTest, HowRepliesAreShownAndRecorded)
{
    EXPECT_EQ(Prompt::replyDisplayText(QStringLiteral("```quelbo-edit\nprint(1)\n```"), true),
              QStringLiteral("A local file change is ready for review."));
    EXPECT_EQ(Prompt::replyDisplayText(QStringLiteral("Renamed it.\n```quelbo-edit\na\n```\nDone.\n```py\nx\n```"), true),
              QStringLiteral("Renamed it.\n\n\nA local file change is ready for review.\nDone.\n```py\nx\n```"));
    EXPECT_EQ(Prompt::replyDisplayText(QStringLiteral("plain"), false), QStringLiteral("plain"));

    EXPECT_EQ(Prompt::stoppedReplyText({}), QStringLiteral("Response stopped."));
    EXPECT_EQ(Prompt::stoppedReplyText(QStringLiteral("Partial")), QStringLiteral("Partial\n\nResponse stopped."));
    EXPECT_EQ(Prompt::emptyReplyText(QStringLiteral("Gemini")),
              QStringLiteral("Gemini completed the request without returning text."));
}

// The chat window's bubbles are plain text: Markdown's marks are taken out,
// code is left as it came.
TEST_F(AssistantPanelPromptTest, RepliesShowWithoutMarkdownMarks)
{
    const struct {
        const char *markdown;
        const char *shown;
    } cases[] = {
        {"## Summary", "Summary"},
        {"It defines **one** function, `mean`.", "It defines one function, mean."},
        {"An *important* and __strong__ word.", "An important and strong word."},
        {"- sums\n* divides\n  + nested", "\u2022 sums\n\u2022 divides\n  \u2022 nested"},
        {"See [the docs](https://docs.python.org/3/).", "See the docs (https://docs.python.org/3/)."},
        {"```python\nx = a * b * c  # **not** bold\n```", "x = a * b * c  # **not** bold"},
        {"2 * 3 * 4 = 24", "2 * 3 * 4 = 24"},
        {"snake_case_name stays", "snake_case_name stays"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Prompt::plainReplyText(QString::fromUtf8(c.markdown)), QString::fromUtf8(c.shown)) << c.markdown;
}

// A word too long for the bubble gets places to break; short words and the
// halves of one character are never split.
TEST_F(AssistantPanelPromptTest, LongWordsGetBreakOpportunities)
{
    const QChar zws(0x200B);
    EXPECT_EQ(Prompt::wrappableText(QStringLiteral("short words stay"), 4), QStringLiteral("shor") + zws + QStringLiteral("t word") + zws
                  + QStringLiteral("s stay"));
    EXPECT_EQ(Prompt::wrappableText(QStringLiteral("abc def"), 3), QStringLiteral("abc def"));
    const QString emoji = QStringLiteral("\U0001F600\U0001F600\U0001F600");
    EXPECT_EQ(Prompt::wrappableText(emoji, 2), QStringLiteral("\U0001F600\U0001F600") + zws + QStringLiteral("\U0001F600"));
    EXPECT_EQ(Prompt::wrappableText(QStringLiteral("e\u0301e\u0301e\u0301"), 2),
              QStringLiteral("e\u0301e\u0301") + zws + QStringLiteral("e\u0301"));
    const QString path = QStringLiteral("/home/user/projects/a/really/long/path/without/any/spaces/at/all.py");
    const QString shown = Prompt::wrappableText(path);
    EXPECT_EQ(QString(shown).remove(zws), path);
    for (const QString &piece : shown.split(zws))
        EXPECT_LE(piece.size(), 24);
}
