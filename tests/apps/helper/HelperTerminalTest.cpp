/*
 * Drives real shells in a running Helper through its terminal client and checks what they print,
 * how they end and which requests are refused. SetUp starts the Helper and makes a small project;
 * a test then opens a session there, types a command and polls the output until a pattern appears.
 * The read position and the collected output live in the fixture, so a test follows one session at
 * a time. Typed text can come back as terminal echo, so commands are worded to make their result
 * differ from their own text.
 */
#include "StandInHelper.h"
#include "libs/platform/QuelboProjectTrust.h"

#include "apps/quelbo/helper_client/QuelboHelperTerminalClient.h"

#include <QRegularExpression>

namespace {

class HelperTerminalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(helper.start());
        project = makeProject(helper.home.path(), QStringLiteral("proj"), {{QStringLiteral("marker.txt"), QStringLiteral("x")}});
    }

    // The shell acts on a line once its newline arrives, so callers include it in the text. A
    // failed write ends this method alone: the calling test records the failure and goes on.
    void type(const QString &sessionID, const QString &text)
    {
        auto written = helper.client().terminals().request(QStringLiteral("v1/terminal/write"),
                                                       QuelboHelperTerminalClient::writeBody(sessionID, text));
        ASSERT_TRUE(written.has_value()) << quelboExternalHelperErrorMessage(written.error()).toStdString();
    }

    // Reads until the accumulated output matches (or the shell ends).
    bool readUntil(const QString &sessionID, const QRegularExpression &pattern)
    {
        // Each poll asks for what follows cursor and appends it, so a pattern split over two reads
        // still matches. A shell that has ended also stops the polling; the second match then
        // tells a found pattern from a mere end.
        return waitUntil([&] {
            auto output = helper.client().terminals().read(sessionID, cursor);
            if (!output)
                return false;
            seen.append(output->data);
            cursor = output->cursor;
            return pattern.match(QString::fromUtf8(seen)).hasMatch() || !output->running;
        }) && pattern.match(QString::fromUtf8(seen)).hasMatch();
    }

    StandInHelper helper;
    QString project;
    // Kept as bytes, so a multi-byte character cut by a read boundary decodes once its remainder
    // is appended. Nothing clears it within a test, so a later pattern must not match earlier
    // output.
    QByteArray seen;
    qint64 cursor = 0;
};

TEST_F(HelperTerminalTest, ShellEchoesATypedLineHonoursResizeAndInterrupt)
{
    auto session = helper.client().terminals().start(QUrl::fromLocalFile(project), std::nullopt, 80, 24, false);
    ASSERT_TRUE(session.has_value()) << quelboExternalHelperErrorMessage(session.error()).toStdString();
    EXPECT_EQ(session->workingDirectory, project);
    EXPECT_TRUE(QFileInfo(session->shell).isAbsolute());

    // The shell runs the line (the sum is its work, not the echo of the typing).
    type(session->id, QStringLiteral("echo quelbo-$((40+2)) && ls\n"));
    ASSERT_TRUE(readUntil(session->id, QRegularExpression(QStringLiteral("quelbo-42\\s+marker\\.txt"))))
        << seen.toStdString();

    // stty prints rows before columns, so 100 columns by 30 rows must read "30 100". The
    // look-behind in the pattern stops a match inside a longer number such as 130.
    auto resized = helper.client().terminals().resize(session->id, 100, 30);
    ASSERT_TRUE(resized.has_value());
    type(session->id, QStringLiteral("stty size\n"));
    ASSERT_TRUE(readUntil(session->id, QRegularExpression(QStringLiteral("(?<![0-9])30 100\\r?\\n")))) << seen.toStdString();

    // A job that says when it is running in the foreground, then waits.
    type(session->id, QStringLiteral("sh -c 'echo ready-$((2+3)); exec sleep 60'\n"));
    ASSERT_TRUE(readUntil(session->id, QRegularExpression(QStringLiteral("ready-5"))));
    ASSERT_TRUE(helper.client().terminals().interrupt(session->id).has_value());
    // While the sleep holds the foreground this line is not run; after-2 shows that the shell
    // itself is back in control.
    type(session->id, QStringLiteral("echo after-$((1+1))\n"));
    // Well before the sleep would have ended on its own.
    ASSERT_TRUE(readUntil(session->id, QRegularExpression(QStringLiteral("after-2")))) << seen.toStdString();

    type(session->id, QStringLiteral("exit 7\n"));
    std::optional<qint32> exitCode;
    ASSERT_TRUE(waitUntil([&] {
        auto output = helper.client().terminals().read(session->id, cursor);
        if (!output)
            return false;
        cursor = output->cursor;
        // Each poll overwrites the code, so the value kept comes from the reply that reports the
        // shell as ended. A missing code would compare unequal to 7.
        exitCode = output->exitCode;
        return !output->running;
    }));
    EXPECT_EQ(exitCode, 7);
    helper.client().terminals().close(session->id);
    // A closed session is gone.
    EXPECT_FALSE(helper.client().terminals().read(session->id, 0).has_value());
}

TEST_F(HelperTerminalTest, ClosingEndsAForegroundJobThatIgnoresTheHangUp)
{
    auto session = helper.client().terminals().start(QUrl::fromLocalFile(project), std::nullopt, 80, 24, false);
    ASSERT_TRUE(session.has_value());
    // The single quotes leave $$ to the inner sh, and exec keeps that pid, so job.pid names the
    // sleep itself. An ignored signal stays ignored across exec, so the sleep disregards the
    // hang-up too.
    type(session->id, QStringLiteral("sh -c 'trap \"\" HUP; echo $$ > job.pid; exec sleep 600'\n"));
    const qint64 job = waitForPidFile(QDir(project).filePath(QStringLiteral("job.pid")));
    ASSERT_GT(job, 0);
    helper.client().terminals().close(session->id);
    EXPECT_TRUE(waitUntil([&] { return processEnded(job); })) << "the foreground job survived its terminal";
}

TEST_F(HelperTerminalTest, RefusesAFolderThatDoesNotExistAndAnUnknownSession)
{
    auto session = helper.client().terminals().start(QUrl::fromLocalFile(project + QStringLiteral("/missing")), std::nullopt, 80, 24, false);
    ASSERT_FALSE(session.has_value());
    EXPECT_EQ(session.error().code, QuelboExternalHelperErrorCode::terminalFailed);
    EXPECT_TRUE(session.error().message.startsWith(QStringLiteral("The terminal's folder was not found")));

    auto read = helper.client().terminals().read(QStringLiteral("NO-SUCH-SESSION"), 0);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().code, QuelboExternalHelperErrorCode::terminalFailed);
}

} // namespace

TEST_F(HelperTerminalTest, ALoginShellFindsTheProjectsVirtualEnvironmentFirst)
{
    // The system profile a login shell reads sets PATH afresh; the project's
    // environment must still come first, as if activated.
    const QString bin = project + QStringLiteral("/.venv/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    QFile python(bin + QStringLiteral("/python"));
    ASSERT_TRUE(python.open(QIODevice::WriteOnly));
    python.write("#!/bin/sh\necho venv-python\n");
    python.close();
    python.setPermissions(python.permissions() | QFileDevice::ExeOwner);
    // The user's own project: trusted to run its environment.
    ASSERT_TRUE(QuelboProjectTrust::trust(project).has_value());

    auto session = helper.client().terminals().start(QUrl::fromLocalFile(project), std::nullopt, 80, 24, true);
    ASSERT_TRUE(session.has_value()) << quelboExternalHelperErrorMessage(session.error()).toStdString();
    // The echo of this typed line cannot match the pattern: there a space follows
    // "found-$(command", where the pattern needs a line end.
    type(session->id, QStringLiteral("echo \"found-$(command -v python)\"\n"));
    ASSERT_TRUE(readUntil(session->id, QRegularExpression(QStringLiteral("found-(\\S*)\\r?\\n")))) << seen.toStdString();
    const auto found = QRegularExpression(QStringLiteral("found-(\\S*)\\r?\\n")).match(QString::fromUtf8(seen));
    EXPECT_EQ(found.captured(1), bin + QStringLiteral("/python")) << seen.toStdString();
    helper.client().terminals().close(session->id);
}
