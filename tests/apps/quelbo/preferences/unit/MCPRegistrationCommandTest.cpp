/*
 * Checks that a registration command either carries the MCP program's path as one literal shell
 * word or is refused with a reason. Accepted commands are compared at both ends for each agent and
 * then read back by a real shell, so the quoting is judged by its effect and not by its spelling.
 */
#include "apps/quelbo/preferences/QuelboMCPRegistrationCommand.h"

#include <QProcess>

#include <gtest/gtest.h>

TEST(MCPRegistrationCommandTest, PathsAreOneShellWordOrRefused)
{
    struct Case {
        QString path;
        bool refused;
    };
    // Spaces, quotes, backticks, dollar signs and backslashes can be quoted and are accepted. The
    // refused rows contain control characters: a line feed, a tab and an escape.
    const QList<Case> cases = {
        {QStringLiteral("/home/ada/.local/share/QuelboHelper/bin/quelbo-mcp"), false},
        {QStringLiteral("/home/ada/My Tools/quelbo-mcp"), false},
        {QStringLiteral("/tmp/a\"b/quelbo-mcp"), false},
        {QStringLiteral("/tmp/$(touch pwned)/quelbo-mcp"), false},
        {QStringLiteral("/tmp/it's/quelbo-mcp"), false},
        {QStringLiteral("/tmp/`id`;$HOME\\x/quelbo-mcp"), false},
        {QStringLiteral("/tmp/a\nrm -rf ~/quelbo-mcp"), true},
        {QStringLiteral("/tmp/a\tb/quelbo-mcp"), true},
        {QStringLiteral("/tmp/a\x1b[2Jb/quelbo-mcp"), true},
    };
    for (const Case &c : cases) {
        for (const QuelboCodingAgent agent : {QuelboCodingAgent::codex, QuelboCodingAgent::claude}) {
            const auto command = quelboMCPRegistrationCommand(agent, c.path);
            ASSERT_EQ(!command, c.refused) << c.path.toStdString();
            if (c.refused) {
                EXPECT_FALSE(command.error().isEmpty());
                continue;
            }
            const QString prefix = agent == QuelboCodingAgent::codex ? QStringLiteral("codex mcp add quelbo -- ")
                                                                     : QStringLiteral("claude mcp add --scope user quelbo -- ");
            EXPECT_TRUE(command->startsWith(prefix)) << command->toStdString();
            EXPECT_TRUE(command->endsWith(QStringLiteral(" --mcp"))) << command->toStdString();
            // A real shell reads the command's words back: the path arrives whole
            // and unchanged, and nothing in it ran.
            QProcess shell;
            QString echoed = *command;
            // With printf in place of the agent's program, the shell prints one argument per line.
            // The path /tmp/it's/quelbo-mcp must give that line and then --mcp; a path split at a
            // space would give an extra line.
            echoed.replace(0, prefix.size(), QStringLiteral("printf '%s\\n' "));
            shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), echoed});
            ASSERT_TRUE(shell.waitForFinished(10000));
            EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()), c.path + QStringLiteral("\n--mcp\n"))
                << command->toStdString();
        }
    }
}
