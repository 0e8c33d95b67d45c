#include "StandInHelper.h"

#include "apps/quelbo/helper_client/QuelboHelperMaintenanceClient.h"
#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>

#include <future>

namespace {

class HelperRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(helper.start());
        project = makeProject(helper.home.path(), QStringLiteral("proj"),
                              {{QStringLiteral("helpers.py"), QStringLiteral("GREETING = 'Hello'\n")}});
    }

    // What a streaming run has delivered so far. The same object has to be passed to every read of
    // one run, because its cursors tell the Helper where the next chunk begins.
    struct Collected {
        QByteArray stdoutBytes;
        QByteArray stderrBytes;
        qint64 stdoutCursor = 0;
        qint64 stderrCursor = 0;
        bool running = true;
        // Stays empty until a reply carries an exit code, so a missing code cannot be mistaken for
        // 0.
        std::optional<qint64> exitCode;
    };

    // One read, as the application's streaming loop sends it.
    void readOnce(const QString &runID, Collected &collected)
    {
        const auto reply = helper.post(QStringLiteral("v1/python/run/read"),
                                       {{QStringLiteral("runID"), runID},
                                        {QStringLiteral("stdoutCursor"), collected.stdoutCursor},
                                        {QStringLiteral("stderrCursor"), collected.stderrCursor},
                                        {QStringLiteral("waitMilliseconds"), 400}});
        ASSERT_EQ(reply.status, 200);
        ASSERT_TRUE(reply.body.value(QStringLiteral("ok")).toBool());
        // Every chunk decodes on its own: no character is ever split.
        for (const char *key : {"stdout", "stderr"}) {
            const QByteArray chunk = QByteArray::fromBase64(reply.body.value(QLatin1String(key)).toString().toLatin1());
            // A character cut in two would not survive the round trip. For example, é is C3 A9 in
            // UTF-8; a chunk ending in C3 alone decodes to the replacement character, which
            // encodes as EF BF BD and no longer equals the chunk.
            EXPECT_EQ(QString::fromUtf8(chunk).toUtf8(), chunk) << key;
            (QByteArrayView(key) == "stdout" ? collected.stdoutBytes : collected.stderrBytes).append(chunk);
        }
        // The next positions are taken from the reply rather than worked out from the chunk's
        // length, so the Helper's own count decides where reading goes on.
        collected.stdoutCursor = reply.body.value(QStringLiteral("stdoutCursor")).toInteger();
        collected.stderrCursor = reply.body.value(QStringLiteral("stderrCursor")).toInteger();
        collected.running = reply.body.value(QStringLiteral("running")).toBool();
        if (reply.body.contains(QStringLiteral("exitCode")))
            collected.exitCode = reply.body.value(QStringLiteral("exitCode")).toInteger();
    }

    // Starts a streaming run in the fixture's project and returns its run ID. The request ID is
    // the same RUN-1 each time, which is what a later stop has to name. The checks are EXPECT
    // rather than ASSERT because Google Test's fatal checks need a function returning void.
    QString startRun(const QJsonObject &extra)
    {
        QJsonObject body = extra;
        body.insert(QStringLiteral("projectPath"), project);
        body.insert(QStringLiteral("requestID"), QStringLiteral("RUN-1"));
        const auto reply = helper.post(QStringLiteral("v1/python/run/start"), body);
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(reply.body.value(QStringLiteral("ok")).toBool()) << reply.body.value(QStringLiteral("stderr")).toString().toStdString();
        return reply.body.value(QStringLiteral("runID")).toString();
    }

    StandInHelper helper;
    QString project;
};

TEST_F(HelperRunTest, StreamingRunAsksForInputAndPrintsTheAnswer)
{
    // The 3000 é make 6000 bytes of two-byte characters, which gives the chunk check in readOnce()
    // something to split. The import works only if the project folder is on the import path, as
    // the code is sent as text and helpers.py lies on disk.
    const QString code = QStringLiteral("import sys\n"
                                        "from helpers import GREETING\n"
                                        "name = input('Name? ')\n"
                                        "print(GREETING + ', ' + name + ' ✓ ' + ' '.join(sys.argv[1:]))\n"
                                        "print('é' * 3000)\n"
                                        "print('done', file=sys.stderr)\n");
    const QString runID = startRun({{QStringLiteral("code"), code},
                                    {QStringLiteral("filename"), QStringLiteral("main.py")},
                                    {QStringLiteral("arguments"), QJsonArray{QStringLiteral("--flag"), QStringLiteral("two words")}}});
    ASSERT_FALSE(runID.isEmpty());

    Collected collected;
    // The prompt has no line end, so it has to be delivered as it stands; a reader that waited for
    // whole lines would never show it. The run is still active afterwards because input() blocks.
    ASSERT_TRUE(waitUntil([&] {
        readOnce(runID, collected);
        return collected.stdoutBytes.contains("Name? ");
    }));
    EXPECT_TRUE(collected.running);

    // Input travels as Base64, and the line end is part of it, since input() returns only when it
    // has a full line.
    const auto input = helper.post(QStringLiteral("v1/python/run/input"),
                                   {{QStringLiteral("runID"), runID},
                                    {QStringLiteral("input"), QString::fromLatin1(QByteArray("Ada\n").toBase64())}});
    EXPECT_TRUE(input.body.value(QStringLiteral("ok")).toBool());

    // Reading ends with the first reply that says the run is over, so by then the replies must
    // have brought all remaining output for the comparisons below to hold.
    ASSERT_TRUE(waitUntil([&] {
        readOnce(runID, collected);
        return !collected.running;
    }));
    // The greeting follows the prompt directly: standard input is not a terminal, so the typed
    // name and its line end are not echoed.
    EXPECT_EQ(QString::fromUtf8(collected.stdoutBytes),
              QStringLiteral("Name? Hello, Ada ✓ --flag two words\n") + QString(3000, QChar(0xE9)) + QLatin1Char('\n'));
    EXPECT_EQ(collected.stderrBytes, QByteArray("done\n"));
    EXPECT_EQ(collected.exitCode, 0);

    EXPECT_TRUE(helper.post(QStringLiteral("v1/python/run/close"), {{QStringLiteral("runID"), runID}})
                    .body.value(QStringLiteral("ok")).toBool());
    // A closed run is gone.
    const auto late = helper.post(QStringLiteral("v1/python/run/read"), {{QStringLiteral("runID"), runID}});
    EXPECT_FALSE(late.body.value(QStringLiteral("ok")).toBool());
}

// The program writes to a buffered pipe (no system call per line), yet what
// it printed and a prompt written before it reads standard input arrive
// while it waits; the start-up module that flushes leaves no trace in the
// import path and the interpreter's own sitecustomize still runs.
TEST_F(HelperRunTest, StreamingRunIsBufferedYetItsOutputAndPromptArriveWhileItWaits)
{
    // readline() is used instead of input() on purpose: input() flushes standard output itself,
    // readline() does not, so the prompt can arrive only if something else flushes it. The first
    // line printed shows that neither write-through, line buffering nor PYTHONUNBUFFERED is in
    // use; the second shows an import path without the startup folder and a sitecustomize that is
    // not the one from there.
    const QString code = QStringLiteral("import os, sys, sitecustomize\n"
                                        "print(sys.stdout.write_through, sys.stdout.line_buffering,\n"
                                        "      'PYTHONUNBUFFERED' in os.environ)\n"
                                        "print([p for p in sys.path if p.endswith('/startup')],\n"
                                        "      getattr(sitecustomize, '__file__', '').endswith('/startup/sitecustomize.py'))\n"
                                        "from helpers import GREETING\n"
                                        "sys.stdout.write('Name? ')\n"
                                        "name = sys.stdin.readline().strip()\n"
                                        "print(GREETING, name)\n");
    const QString runID = startRun({{QStringLiteral("code"), code}});
    ASSERT_FALSE(runID.isEmpty());
    Collected collected;
    // Also stops waiting when the program has ended early, for instance on a failed import, so the
    // next check can show its output instead of running into the time limit.
    ASSERT_TRUE(waitUntil([&] {
        readOnce(runID, collected);
        return collected.stdoutBytes.contains("Name? ") || !collected.running;
    }));
    ASSERT_TRUE(collected.running) << collected.stdoutBytes.constData() << collected.stderrBytes.constData();
    EXPECT_EQ(collected.stdoutBytes, QByteArray("False False False\n[] False\nName? "));

    helper.post(QStringLiteral("v1/python/run/input"),
                {{QStringLiteral("runID"), runID}, {QStringLiteral("input"), QString::fromLatin1(QByteArray("Ada\n").toBase64())}});
    ASSERT_TRUE(waitUntil([&] {
        readOnce(runID, collected);
        return !collected.running;
    }));
    EXPECT_TRUE(collected.stdoutBytes.endsWith("Name? Hello Ada\n")) << collected.stdoutBytes.constData();
    EXPECT_EQ(collected.stderrBytes, QByteArray());
    EXPECT_EQ(collected.exitCode, 0);
}

TEST_F(HelperRunTest, StreamingRunReportsTheExitCodeAndRunsInTheWorkingDirectoryWithItsVariables)
{
    QDir(project).mkpath(QStringLiteral("data"));
    // Printing only the last part of the directory gives "data" wherever the temporary home lies.
    // The value "x y" contains a space to show that it arrives whole.
    const QString runID = startRun({{QStringLiteral("code"), QStringLiteral("import os, sys\n"
                                                                             "print(os.path.basename(os.getcwd()), os.environ['QUELBO_TEST_VALUE'])\n"
                                                                             "sys.exit(3)\n")},
                                    {QStringLiteral("workingDirectoryPath"), QDir(project).filePath(QStringLiteral("data"))},
                                    {QStringLiteral("environmentVariables"), QJsonObject{{QStringLiteral("QUELBO_TEST_VALUE"), QStringLiteral("x y")}}}});
    Collected collected;
    ASSERT_TRUE(waitUntil([&] {
        readOnce(runID, collected);
        return !collected.running;
    }));
    EXPECT_EQ(collected.stdoutBytes, QByteArray("data x y\n"));
    EXPECT_EQ(collected.exitCode, 3);
}

TEST_F(HelperRunTest, BufferedRunUsesTheFileOnDiskAndReportsItsInterpreter)
{
    // The text sent and the file on disk are the same, so the file itself can be run. __file__
    // then gives its real path; a temporary copy would print a different one.
    const QString code = QStringLiteral("print(__file__)\n");
    QFile file(QDir(project).filePath(QStringLiteral("show.py")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(code.toUtf8());
    file.close();
    const auto reply = helper.post(QStringLiteral("v1/python/run"),
                                   {{QStringLiteral("projectPath"), project},
                                    {QStringLiteral("code"), code},
                                    {QStringLiteral("filename"), file.fileName()},
                                    {QStringLiteral("requestID"), QStringLiteral("B-1")}});
    ASSERT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(reply.body.value(QStringLiteral("exitCode")).toInteger(), 0);
    EXPECT_EQ(reply.body.value(QStringLiteral("stdout")).toString(), file.fileName() + QLatin1Char('\n'));
    EXPECT_EQ(reply.body.value(QStringLiteral("pythonExecutable")).toString(), QStringLiteral("/usr/bin/python3.11"));
    // The project has no .venv, so the reply leaves the key out altogether instead of sending an
    // empty value.
    EXPECT_FALSE(reply.body.contains(QStringLiteral("virtualEnvironment")));
}

TEST_F(HelperRunTest, StopEndsAnEndlessLoopAndTheRunAnswers)
{
    QuelboHelperClient &client = helper.client();
    // The buffered call returns only when the program has ended, so it needs a thread of its own
    // while this one sends the stop. The future from std::async also waits in its destructor, so
    // the test cannot be left while the call still uses client.
    auto run = std::async(std::launch::async, [&] {
        // The order in the program matters: "looping" is flushed before the file started is
        // created, so once the file exists the output has already left the program. Without the
        // flush the text would be lost, because a process ended by a signal does not write out its
        // buffers.
        return client.runs().runPythonBuffered(QStringLiteral("print('looping', flush=True)\n"
                                                       "open('started', 'w').close()\n"
                                                       "while True:\n    pass\n"),
                                        QUrl::fromLocalFile(project), std::nullopt, std::nullopt, false, std::nullopt);
    });
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(QDir(project).filePath(QStringLiteral("started"))); }));
    const auto technical = client.maintenance().technicalStatus();
    ASSERT_TRUE(technical.has_value());
    EXPECT_GE(technical->activeProcessCount, 1);
    EXPECT_TRUE(client.runs().stopActiveRun());

    ASSERT_EQ(run.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const auto result = run.get();
    ASSERT_TRUE(result.has_value()) << quelboExternalHelperErrorMessage(result.error()).toStdString();
    EXPECT_EQ(result->first, QStringLiteral("looping\n"));
    // A negative code stands for the signal that ended the process: -15 is SIGTERM, number 15.
    EXPECT_EQ(result->second, QStringLiteral("Python exited with code -15."));

    // Stopping something that is not running says so.
    const auto again = helper.post(QStringLiteral("v1/process/stop"), {{QStringLiteral("requestID"), QStringLiteral("NOTHING")}}, 3);
    EXPECT_FALSE(again.body.value(QStringLiteral("stopped")).toBool());
}

TEST_F(HelperRunTest, StopThatArrivesBeforeItsRequestStillStopsIt)
{
    // A cancelled caller may send the stop before the command itself.
    const auto early = helper.post(QStringLiteral("v1/python/stop"), {{QStringLiteral("requestID"), QStringLiteral("EARLY")}}, 3);
    EXPECT_FALSE(early.body.value(QStringLiteral("stopped")).toBool());
    // Nothing with this ID is running, so the stop is answered with false but remembered. The
    // fixture is new for each test, as is its Helper, so the count is exactly 1.
    EXPECT_EQ(helper.client().maintenance().technicalStatus()->queuedCancellationCount, 1);

    const auto reply = helper.post(QStringLiteral("v1/python/run"),
                                   {{QStringLiteral("projectPath"), project},
                                    {QStringLiteral("code"), QStringLiteral("import time\ntime.sleep(120)\n")},
                                    {QStringLiteral("requestID"), QStringLiteral("EARLY")}},
                                   60);
    ASSERT_EQ(reply.status, 200);
    // The program would sleep for two minutes and then end with 0; -15 shows that the remembered
    // stop reached it as a SIGTERM.
    EXPECT_EQ(reply.body.value(QStringLiteral("exitCode")).toInteger(), -15);
    // The remembered stop is used up by the request it matched, so it cannot end a later one with
    // the same ID.
    EXPECT_EQ(helper.client().maintenance().technicalStatus()->queuedCancellationCount, 0);
}

TEST_F(HelperRunTest, ClientStreamingRunTakesInputWhenTheProgramGoesQuiet)
{
    QuelboHelperClient &client = helper.client();
    // The callbacks below write to shown and idles by reference, so both have to outlive the run.
    QString shown;
    int idles = 0;
    auto run = client.runs().runPythonStreaming(
        QStringLiteral("import sys\nname = input('Name? ')\nprint('Hello, ' + name)\nprint('bye', file=sys.stderr)\nsys.exit(4)\n"),
        QUrl::fromLocalFile(project), QStringLiteral("main.py"), std::nullopt, true, std::nullopt,
        [&](const QString &text) { shown += text; },
        [&] {
            // The program prints its prompt and then waits in input(). That silence is what
            // triggers this callback, and the answer sent from here is what lets the program go
            // on.
            ++idles;
            EXPECT_TRUE(client.runs().sendRunInput(QStringLiteral("Ada")));
        });
    // The callbacks come on this (the main) thread.
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        return run.isFinished();
    }, 60000));
    const auto result = run.result();
    ASSERT_TRUE(result.has_value()) << quelboExternalHelperErrorMessage(result.error()).toStdString();
    EXPECT_EQ(result->first, QStringLiteral("Name? Hello, Ada\n"));
    EXPECT_EQ(result->second, QStringLiteral("bye\n"));
    // The text callback gets both streams as one text, whereas the result keeps them apart as
    // first and second.
    EXPECT_EQ(shown, QStringLiteral("Name? Hello, Ada\nbye\n"));
    // At least one, not exactly one: how often the program counts as quiet depends on timing.
    EXPECT_GE(idles, 1);
    EXPECT_FALSE(client.activeRunID().has_value());
}

TEST_F(HelperRunTest, StopOfAStreamingRunEndsItsReads)
{
    // The loop has no end of its own and keeps printing, so reads go on finding new output and
    // only the stop can bring running to false.
    const QString runID = startRun({{QStringLiteral("code"), QStringLiteral("import time\nwhile True:\n    print('tick', flush=True)\n    time.sleep(0.05)\n")}});
    Collected collected;
    ASSERT_TRUE(waitUntil([&] {
        readOnce(runID, collected);
        return collected.stdoutBytes.contains("tick");
    }));
    // The stop names RUN-1, the request ID that startRun() sends, not the run ID used for reading.
    EXPECT_TRUE(helper.post(QStringLiteral("v1/process/stop"), {{QStringLiteral("requestID"), QStringLiteral("RUN-1")}}, 3)
                    .body.value(QStringLiteral("stopped")).toBool());
    ASSERT_TRUE(waitUntil([&] {
        readOnce(runID, collected);
        return !collected.running;
    }));
    ASSERT_TRUE(collected.exitCode.has_value());
    // Only a code other than 0 is required here; the exact value is checked for buffered runs.
    EXPECT_NE(*collected.exitCode, 0);
}

TEST_F(HelperRunTest, RefusesRequestsThatWouldNotRunWhatTheUserMeant)
{
    struct Case {
        const char *name;
        QString path;
        QJsonObject body;
        // Only the start of the message is compared, so more text may follow it.
        QString stderrStart;
    };
    const QList<Case> cases{
        {"relative custom interpreter", QStringLiteral("v1/project/environment"),
         {{QStringLiteral("projectPath"), project}, {QStringLiteral("customInterpreterPath"), QStringLiteral("bin/python")}},
         QStringLiteral("Custom interpreter needs a full path")},
        {"missing custom interpreter", QStringLiteral("v1/python/run"),
         {{QStringLiteral("projectPath"), project}, {QStringLiteral("code"), QStringLiteral("pass")},
          {QStringLiteral("customInterpreterPath"), QStringLiteral("/nonexistent/python")}},
         QStringLiteral("Custom interpreter was not found at /nonexistent/python")},
        {"missing project", QStringLiteral("v1/python/run/start"),
         {{QStringLiteral("projectPath"), QStringLiteral("/nonexistent/project")}, {QStringLiteral("code"), QStringLiteral("pass")}},
         QStringLiteral("The project folder was not found")},
        {"option as module", QStringLiteral("v1/python/run"),
         {{QStringLiteral("projectPath"), project}, {QStringLiteral("code"), QStringLiteral("pass")},
          {QStringLiteral("moduleName"), QStringLiteral("-c")}},
         QStringLiteral("“-c” is not a module name.")},
        {"script outside the project", QStringLiteral("v1/python/run"),
         {{QStringLiteral("projectPath"), project}, {QStringLiteral("code"), QStringLiteral("pass")},
          {QStringLiteral("scriptRelativePath"), QStringLiteral("../outside.py")}},
         QStringLiteral("The script ../outside.py was not found in the project.")},
        {"option as package", QStringLiteral("v1/pip/install"),
         {{QStringLiteral("projectPath"), project}, {QStringLiteral("package"), QStringLiteral("--index-url=http://x")}},
         QStringLiteral("Invalid package name.")},
    };
    // Puts outside.py into the project's parent folder, so that ../outside.py names a file that
    // exists. The refusal must then come from its place outside the project, not from a missing
    // file.
    makeProject(helper.home.path(), QStringLiteral("."), {{QStringLiteral("outside.py"), QStringLiteral("print('no')\n")}});
    for (const auto &c : cases) {
        // Adds the case's name to a failure message, as the checks in the loop are the same for
        // every case.
        SCOPED_TRACE(c.name);
        const auto reply = helper.post(c.path, c.body);
        // A refusal is a normal reply: the status stays 200, and ok and stderr in the body carry
        // the outcome.
        EXPECT_EQ(reply.status, 200);
        EXPECT_FALSE(reply.body.value(QStringLiteral("ok")).toBool());
        EXPECT_TRUE(reply.body.value(QStringLiteral("stderr")).toString().startsWith(c.stderrStart))
            << reply.body.value(QStringLiteral("stderr")).toString().toStdString();
    }
}

} // namespace
