/*
 * Checks the prompt text that make() builds from an Input: the fixed wording, the block for the
 * current file and the list of allowed files. Each test writes its files into a temporary project
 * folder, fills an Input by hand and compares the result with golden files or with text built in
 * place. The editor's text and the text on disk are kept different on purpose, so a match shows
 * which one was used. The golden chat prompt also serves as the bare prompt that refused files
 * must leave unchanged.
 */
#include "apps/quelbo/assistant/model/QuelboAssistantSystemPrompt.h"

#include "support/LogCapture.h" // prints QString values in failures
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using Input = QuelboAssistantSystemPrompt::Input;

// EXPECT_TRUE is used because the ASSERT macros need a function returning void. After a failed
// open the result is an empty string, so the caller's comparison fails as well.
QString golden(const QString &name)
{
    QFile file(QStringLiteral(QUELBO_TEST_DATA_DIR "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

class AssistantSystemPromptTest : public TempHomeTest {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(projectPath)); }
    QUrl url(const QString &relative) const { return QUrl::fromLocalFile(projectPath + u'/' + relative); }
    // Creates the parent folders first, so a path such as /.git/config needs no setup. A failed
    // ASSERT_TRUE leaves only this helper, and the test goes on.
    void write(const QString &path, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    Input input(QuelboAssistantMode mode = QuelboAssistantMode::chat) const
    {
        Input in;
        in.projectURL = QUrl::fromLocalFile(projectPath);
        in.mode = mode;
        return in;
    }

    const QString projectPath = home.path() + QStringLiteral("/shop");
    const QString unsaved = QStringLiteral("def total(items):\n    return sum(items)  # unsaved\n");
};

} // namespace

TEST_F(AssistantSystemPromptTest, MatchesTheGoldenTexts)
{
    write(projectPath + QStringLiteral("/cart.py"), "def total(items):\n    return 0\n");
    struct Case {
        const char *golden;
        QuelboAssistantMode mode;
        bool withFile;
    };
    const QList<Case> cases = {
        {"system-prompt-chat.txt", QuelboAssistantMode::chat, false},
        // The editor's text, unsaved edits included, not the file on disk.
        {"system-prompt-chat-current-file.txt", QuelboAssistantMode::chat, true},
        {"system-prompt-agent-current-file.txt", QuelboAssistantMode::agent, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.golden);
        Input in = input(c.mode);
        // Without a fileURL the prompt must carry no file block, which the first case pins.
        if (c.withFile) {
            in.fileURL = url(QStringLiteral("cart.py"));
            in.editorText = unsaved;
        }
        if (c.mode == QuelboAssistantMode::agent)
            in.allowedFiles = {QStringLiteral("cart.py"), QStringLiteral("lib/tax.py")};
        EXPECT_EQ(QuelboAssistantSystemPrompt::make(in), golden(QString::fromLatin1(c.golden)));
    }
}

// The current file goes to a provider only when the assistant's path policy
// admits it, even when it is open in the editor; and only when its text can
// be had.
TEST_F(AssistantSystemPromptTest, TheCurrentFileBlockOnlyForAFileTheAssistantMayRead)
{
    write(projectPath + QStringLiteral("/.env"), "TOKEN=secret\n");
    write(projectPath + QStringLiteral("/secrets.toml"), "token = 'secret'\n");
    write(projectPath + QStringLiteral("/config.env.local"), "TOKEN=secret\n");
    write(projectPath + QStringLiteral("/.git/config"), "[core]\n");
    write(home.path() + QStringLiteral("/elsewhere.py"), "outside = 1\n");
    // The byte E9 opens a three-byte sequence in UTF-8, but a space follows it, so the file can't
    // be decoded.
    write(projectPath + QStringLiteral("/latin1.py"), "caf\xe9 = 1\n");
    write(projectPath + QStringLiteral("/saved.py"), "on_disk = 1\n");
    struct Case {
        const char *name;
        QUrl file;
        // No editorText means the text has to come from disk. No block means the prompt must equal
        // the bare one exactly.
        std::optional<QString> editorText;
        std::optional<QString> block;
    };
    const QList<Case> cases = {
        {"a secret open in the editor", url(QStringLiteral(".env")), QStringLiteral("TOKEN=secret\n"), std::nullopt},
        {"secrets.toml open in the editor", url(QStringLiteral("secrets.toml")), QStringLiteral("token = 'secret'\n"),
         std::nullopt},
        {"config.env.local, nothing in the editor", url(QStringLiteral("config.env.local")), std::nullopt, std::nullopt},
        {"inside .git", url(QStringLiteral(".git/config")), std::nullopt, std::nullopt},
        {"outside the project", QUrl::fromLocalFile(home.path() + QStringLiteral("/elsewhere.py")),
         QStringLiteral("outside = 1\n"), std::nullopt},
        {"not UTF-8 and no editor text", url(QStringLiteral("latin1.py")), std::nullopt, std::nullopt},
        {"missing and no editor text", url(QStringLiteral("gone.py")), std::nullopt, std::nullopt},
        {"no editor text: the file on disk", url(QStringLiteral("saved.py")), std::nullopt,
         QStringLiteral("\n\nCurrent file: saved.py\n```\non_disk = 1\n\n```")},
    };
    const QString bare = golden(QStringLiteral("system-prompt-chat.txt"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Input in = input();
        in.fileURL = c.file;
        in.editorText = c.editorText;
        const QString prompt = QuelboAssistantSystemPrompt::make(in);
        // For saved.py the file's own newline is kept and another precedes the closing fence,
        // hence the blank line in the expected block.
        EXPECT_EQ(prompt, bare + c.block.value_or(QString()));
        // This also catches the name secrets.toml, so neither the content nor the name of a
        // refused file may appear.
        EXPECT_FALSE(prompt.contains(QStringLiteral("secret")));
    }
}

TEST_F(AssistantSystemPromptTest, LongFilesAndLongListsAreCut)
{
    write(projectPath + QStringLiteral("/big.py"), "");
    Input in = input(QuelboAssistantMode::agent);
    in.fileURL = url(QStringLiteral("big.py"));
    // 30000 characters, each of two UTF-16 units with its combining mark:
    // the cut counts what the user sees.
    QString text;
    for (int i = 0; i < 30000; ++i)
        text += QStringLiteral("e\u0301");
    in.editorText = text;
    // Names run from m000 to m449, padded to three digits. The first 400 are kept, so m399 is the
    // last one listed.
    for (int i = 0; i < 450; ++i)
        in.allowedFiles << QStringLiteral("pkg/m%1.py").arg(i, 3, 10, QLatin1Char('0'));
    const QString prompt = QuelboAssistantSystemPrompt::make(in);

    const QString listStart = QStringLiteral("Allowed project files:\npkg/m000.py\n");
    ASSERT_TRUE(prompt.contains(listStart));
    EXPECT_TRUE(prompt.contains(QStringLiteral("\npkg/m399.py\n\nCurrent file: big.py\n```\n")));
    EXPECT_FALSE(prompt.contains(QStringLiteral("pkg/m400.py")));
    // 24000 characters of two units each make 48000 units. The text repeats, so an uncut one would
    // end the same way; only the next check, for one character more, rules that out.
    EXPECT_TRUE(prompt.endsWith(text.left(48000) + QStringLiteral("\n```")));
    EXPECT_FALSE(prompt.contains(text.left(48002)));

    // No files listed: the line after the heading is the file block, or nothing.
    in.allowedFiles.clear();
    // editorText is still set here, yet without a fileURL no block may follow.
    in.fileURL.reset();
    EXPECT_TRUE(QuelboAssistantSystemPrompt::make(in).endsWith(QStringLiteral("\n\nAllowed project files:\n")));
}
