/*
 * Checks how the text of an assistant reply becomes a proposal to run something or to edit the
 * current file. Both parsers look for one fenced block, hold it against strict rules and return an
 * empty optional when a rule is broken, so a doubtful reply proposes nothing. The tables pair a
 * reply with the expected proposal. No project files are created, since the parsers work on the
 * reply and the given URLs and contents.
 */
#include "apps/quelbo/assistant/core/QuelboAssistantMode.h"
#include "apps/quelbo/assistant/core/QuelboAssistantProjectAction.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Action = QuelboAssistantProjectAction;

namespace {

// Puts prose before the fence, as a reply may have, and ends with a line feed so that two blocks
// can be joined with the second fence still starting its own line.
QString actionBlock(const QString &json)
{
    return QStringLiteral("I suggest:\n```quelbo-action\n%1\n```\n").arg(json);
}

} // namespace

TEST(AssistantMode, RawValues)
{
    EXPECT_EQ(quelboAssistantModeAllCases(), (QList<QuelboAssistantMode>{QuelboAssistantMode::chat, QuelboAssistantMode::agent}));
    EXPECT_EQ(quelboAssistantModeFromRaw(QStringLiteral("agent")), QuelboAssistantMode::agent);
    EXPECT_EQ(quelboAssistantModeFromRaw(QStringLiteral("Agent")), std::nullopt);
}

TEST(ProjectActionParser, Table)
{
    // The trailing dot segment is deliberate: the proposal has to carry the normalised folder,
    // /work/demo.
    const QUrl project = QUrl::fromLocalFile(QStringLiteral("/work/demo/./"));
    // The set of keys must match the action exactly: a task on the install action or an added
    // "why" is refused, while key order and outer spaces do not matter. A second block of either
    // kind voids the reply, even an identical one. On the fence lines trailing spaces are
    // accepted, but further words are not.
    const struct {
        QString reply;
        std::optional<Action> action;
    } cases[] = {
        {actionBlock(R"({"action":"run-project-task","task":"test"})"), Action::projectTask(QuelboProjectTask::test)},
        {actionBlock(R"( {"task":"mypy","action":"run-project-task"} )"), Action::projectTask(QuelboProjectTask::mypy)},
        {actionBlock(R"({"action":"run-project-task","task":"package"})"), std::nullopt},
        {actionBlock(R"({"action":"run-project-task","task":"deploy"})"), std::nullopt},
        {actionBlock(R"({"action":"run-project-task","task":"test","why":"x"})"), std::nullopt},
        {actionBlock(R"({"action":"run-project-task"})"), std::nullopt},
        {actionBlock(R"({"action":"run-project-task","task":3})"), std::nullopt},
        {actionBlock(R"({"action":"install-project-dependencies"})"), Action::installProjectDependencies()},
        {actionBlock(R"({"action":"install-project-dependencies","task":"test"})"), std::nullopt},
        {actionBlock(R"({"action":"run-active-configuration"})"), Action::runActiveConfiguration()},
        {actionBlock(R"({"action":"rm -rf"})"), std::nullopt},
        {actionBlock(R"(["run-active-configuration"])"), std::nullopt},
        {actionBlock(R"({"action":true})"), std::nullopt},
        {actionBlock(R"({"action":"run-active-configuration"})") + actionBlock(R"({"action":"run-active-configuration"})"), std::nullopt},
        {actionBlock(R"({"action":"run-active-configuration"})") + QStringLiteral("```quelbo-edit\nx\n```\n"), std::nullopt},
        {QStringLiteral("```quelbo-action json\n{\"action\":\"run-active-configuration\"}\n```"), std::nullopt},
        {QStringLiteral("```quelbo-action\n{\"action\":\"run-active-configuration\"}\n``` later"), std::nullopt},
        {QStringLiteral("```quelbo-action  \n{\"action\":\"run-active-configuration\"}\n```  "), Action::runActiveConfiguration()},
        {actionBlock(QStringLiteral(R"({"action":"run-active-configuration","pad":"%1"})").arg(QString(470, QLatin1Char('x')))), std::nullopt},
    };
    for (const auto &c : cases) {
        const auto proposal = parseProjectAction(c.reply, project);
        if (c.action) {
            ASSERT_TRUE(proposal) << c.reply.toStdString();
            EXPECT_EQ(proposal->action, *c.action);
            EXPECT_EQ(proposal->projectURL, QUrl::fromLocalFile(QStringLiteral("/work/demo")));
        } else {
            EXPECT_FALSE(proposal) << c.reply.toStdString();
        }
    }
    // Without a project even a valid action gives no proposal.
    EXPECT_FALSE(parseProjectAction(actionBlock(R"({"action":"run-active-configuration"})"), std::nullopt));
}

TEST(ProjectActionParser, BodyOf512CharactersIsTheLimit)
{
    const QString prefix = QStringLiteral(R"({"action":"run-active-configuration"})");
    // Padding with spaces inside the object keeps it valid JSON.
    const QString at512 = prefix.left(prefix.size() - 1) + QString(512 - prefix.size(), QLatin1Char(' ')) + QLatin1Char('}');
    ASSERT_EQ(at512.size(), 512);
    const QUrl project = QUrl::fromLocalFile(QStringLiteral("/p"));
    // The line feed actionBlock puts before the closing fence is not part of the body; otherwise
    // this would already be 513.
    EXPECT_TRUE(parseProjectAction(actionBlock(at512), project));
    const QString at513 = prefix.left(prefix.size() - 1) + QString(513 - prefix.size(), QLatin1Char(' ')) + QLatin1Char('}');
    EXPECT_FALSE(parseProjectAction(actionBlock(at513), project));
}

TEST(ChatModeEditParser, Table)
{
    QTemporaryDir dir;
    const QUrl project = QUrl::fromLocalFile(dir.path());
    const QUrl file = QUrl::fromLocalFile(dir.path() + QStringLiteral("/src/app.py"));
    // The two contexts differ only in the final line feed of the current file, which decides how
    // the replacement has to end.
    const QuelboAssistantContext withNewline{project, file, QStringLiteral("old\n"), std::nullopt, std::nullopt};
    const QuelboAssistantContext withoutNewline{project, file, QStringLiteral("old"), std::nullopt, std::nullopt};
    // The line feed after the body belongs to the closing fence, so a body of "new" arrives
    // without one.
    const auto block = [](const QString &body) { return QStringLiteral("Try this:\n```quelbo-edit\n%1\n```\nGood luck.").arg(body); };
    // The ending is adapted before the comparison: "old" becomes "old\n", equals the file and
    // gives no proposal. At most one line feed is taken away, so "  indented\n\n" keeps one, and
    // its leading spaces stay. The .env case is refused for its path, although its block is well
    // formed.
    const struct {
        const char *name;
        QString reply;
        QuelboAssistantContext context;
        bool complete;
        std::optional<QString> replacement;
    } cases[] = {
        {"a line feed is added", block(QStringLiteral("new")), withNewline, true, QStringLiteral("new\n")},
        {"kept", block(QStringLiteral("new\n")), withNewline, true, QStringLiteral("new\n")},
        {"a line feed is removed", block(QStringLiteral("new\n")), withoutNewline, true, QStringLiteral("new")},
        {"equal to the file", block(QStringLiteral("old")), withNewline, true, std::nullopt},
        {"not the complete file", block(QStringLiteral("new")), withNewline, false, std::nullopt},
        {"no file content", block(QStringLiteral("new")), {project, file, std::nullopt, std::nullopt, std::nullopt}, true, std::nullopt},
        {"no project", block(QStringLiteral("new")), {std::nullopt, file, QStringLiteral("old"), std::nullopt, std::nullopt}, true, std::nullopt},
        {"a refused file",
         block(QStringLiteral("new")),
         {project, QUrl::fromLocalFile(dir.path() + QStringLiteral("/.env")), QStringLiteral("A=1"), std::nullopt, std::nullopt},
         true,
         std::nullopt},
        // The agent's form is a chat-mode edit when its path is the current file.
        {"the agent form on the current file", QStringLiteral("```quelbo-edit:src/app.py\nnew\n```\n"), withNewline, true,
         QStringLiteral("new\n")},
        {"the agent form on another file", QStringLiteral("```quelbo-edit:src/other.py\nnew\n```\n"), withNewline, true, std::nullopt},
        {"two blocks", block(QStringLiteral("a")) + block(QStringLiteral("b")), withNewline, true, std::nullopt},
        {"too long", block(QString(64001, QLatin1Char('z'))), withNewline, true, std::nullopt},
        {"body kept as written", block(QStringLiteral("  indented\n\n")), withoutNewline, true, QStringLiteral("  indented\n")},
    };
    for (const auto &c : cases) {
        const auto proposal = parseChatModeEdit(c.reply, c.context, c.complete);
        // Cases that expect no proposal stop here, before the optionals below are dereferenced.
        if (!c.replacement) {
            EXPECT_FALSE(proposal) << c.name;
            continue;
        }
        ASSERT_TRUE(proposal) << c.name;
        EXPECT_EQ(proposal->replacementContent, *c.replacement) << c.name;
        // The proposal keeps the old content exactly as the context had it, with no change to its
        // ending.
        EXPECT_EQ(proposal->originalContent, *c.context.currentFileContent);
        EXPECT_EQ(proposal->fileURL, file);
    }
}
