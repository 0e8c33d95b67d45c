/*
 * Drives Python debug sessions through the Helper from start to end: breakpoints and stepping, the
 * ways a session can end, child processes, and refused requests. DebugChannel carries the
 * protocol: it numbers and writes requests, polls for output, and keeps what arrived until a test
 * asks for it. The tests follow one handshake: initialize, then launch or attach without waiting
 * for its answer, then the initialized event, configurationDone, and at last the delayed answer.
 * Session IDs tie the steps together, since a channel is given one when built and uses it for its
 * writes and reads.
 */
#include "StandInHelper.h"

#include "apps/quelbo/helper_client/QuelboHelperDebugClient.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A Debug Adapter Protocol client over the Helper's debug requests, the way
// the application's debugger talks to it.
class DebugChannel {
public:
    // Keeps a reference to the helper, so the helper must outlive the channel. The session must
    // already have been started, because its ID is fixed here.
    DebugChannel(StandInHelper &helper, QString sessionID) : helper_(helper), id_(std::move(sessionID)) {}

    // Writes one request and returns its sequence number without waiting for the adapter's answer;
    // pass the number to response() to collect that. A failed write is recorded as a test failure
    // but still returns a number, and a wait on it will then find no answer.
    int send(const QString &command, const QJsonObject &arguments = {})
    {
        const int seq = nextSeq_++;
        const QJsonObject message{{QStringLiteral("seq"), seq},
                                  {QStringLiteral("type"), QStringLiteral("request")},
                                  {QStringLiteral("command"), command},
                                  {QStringLiteral("arguments"), arguments}};
        auto reply = helper_.client().debug().request(
            QStringLiteral("v1/debug/write"),
            QuelboHelperDebugClient::writeBody(id_, QJsonDocument(message).toJson(QJsonDocument::Compact)));
        EXPECT_TRUE(reply.has_value()) << command.toStdString();
        return seq;
    }

    // The first message not yet taken that satisfies the test, reading on
    // until it comes or the generous limit passes.
    std::optional<QJsonObject> waitFor(const std::function<bool(const QJsonObject &)> &test, int milliseconds = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            // The buffer is searched in order of arrival and a match is removed, while messages
            // that don't match stay for later waits. So a test may ask for messages in another
            // order than they came, and waiting twice for the same event name gives two different
            // events.
            for (qsizetype i = 0; i < pending_.size(); ++i)
                if (test(pending_[i]))
                    return pending_.takeAt(i);
            // This check comes after the search, so messages delivered together with the end of
            // the session are still found. The limit is looked at between reads and does not cut a
            // read short.
            if (timer.elapsed() > milliseconds || ended_)
                return std::nullopt;
            auto output = helper_.client().debug().readOutput(id_, cursor_, stderrCursor_);
            // A failed read ends the wait at once, and its error is recorded here because callers
            // see the same empty result as for a timeout.
            if (!output) {
                ADD_FAILURE() << quelboExternalHelperErrorMessage(output.error()).toStdString();
                return std::nullopt;
            }
            // Both cursors go back with the next read so that it continues where this one stopped.
            // If the reply carries no stderr cursor, the old one is kept.
            cursor_ = output->cursor;
            stderrCursor_ = output->stderrCursor.value_or(stderrCursor_);
            stderr_ += output->stderrText;
            for (const QByteArray &bytes : output->messages) {
                const QJsonObject message = QJsonDocument::fromJson(bytes).object();
                // Bytes that are not a JSON object parse to an empty one. That fails the test but
                // does not stop the loop.
                EXPECT_FALSE(message.isEmpty()) << bytes.toStdString();
                // Program output is gathered as it is read, whichever message the caller is
                // waiting for. The event is also left in the buffer, so a test could still wait
                // for it by name.
                if (message.value(QStringLiteral("type")) == QLatin1String("event")
                    && message.value(QStringLiteral("event")) == QLatin1String("output"))
                    output_ += message.value(QStringLiteral("body")).toObject().value(QStringLiteral("output")).toString();
                pending_.append(message);
            }
            if (!output->running)
                ended_ = true;
        }
    }
    // Matches failed answers as well as successful ones; call() is what checks success. A message
    // without request_seq reads as 0, which can't match because numbering starts at 1.
    std::optional<QJsonObject> response(int requestSeq)
    {
        return waitFor([requestSeq](const QJsonObject &m) {
            return m.value(QStringLiteral("type")) == QLatin1String("response")
                   && m.value(QStringLiteral("request_seq")).toInt() == requestSeq;
        });
    }
    // Takes the oldest event of that name not yet taken. An event that arrived during an earlier
    // wait is returned without another read.
    std::optional<QJsonObject> event(const QString &name)
    {
        return waitFor([name](const QJsonObject &m) {
            return m.value(QStringLiteral("type")) == QLatin1String("event") && m.value(QStringLiteral("event")) == name;
        });
    }
    // Sends a request and returns the body of its successful response.
    QJsonObject call(const QString &command, const QJsonObject &arguments = {})
    {
        // Blocks until the answer comes, so it must not be used for launch or attach: those are
        // answered after configurationDone, which could then never be sent.
        const auto answer = response(send(command, arguments));
        EXPECT_TRUE(answer.has_value()) << command.toStdString() << " had no response; adapter said: " << stderr_.toStdString();
        // The failure is already recorded, and an empty body lets the calling test go on to its
        // own checks.
        if (!answer)
            return {};
        EXPECT_TRUE(answer->value(QStringLiteral("success")).toBool())
            << command.toStdString() << ": " << QJsonDocument(*answer).toJson().toStdString();
        return answer->value(QStringLiteral("body")).toObject();
    }

    // Holds the output read so far, not all the program has written. Wait for a later event, such
    // as exited, before checking it.
    const QString &programOutput() const { return output_; }
    const QString &adapterErrors() const { return stderr_; }

private:
    StandInHelper &helper_;
    QString id_;
    // Each channel numbers its own requests, so the parent and child sessions of one test can use
    // the same numbers without mixing up answers.
    int nextSeq_ = 1;
    qint64 cursor_ = 0;
    qint64 stderrCursor_ = 0;
    // Once set it stays set: later waits search the buffer but read no more.
    bool ended_ = false;
    // Messages read but not yet taken, oldest first.
    QList<QJsonObject> pending_;
    QString output_;
    QString stderr_;
};

// Asks for the stack of a stopped thread and returns its innermost frame, which the protocol lists
// first. With no frames the result is an empty object, whose line then reads as 0 and fails the
// caller's comparison.
QJsonObject frameAtTop(DebugChannel &channel, int threadID)
{
    const QJsonObject trace = channel.call(QStringLiteral("stackTrace"), {{QStringLiteral("threadId"), threadID}});
    return trace.value(QStringLiteral("stackFrames")).toArray().first().toObject();
}

// With no bundled package the system's debugpy serves; given the package
// folder, the project's interpreter runs it from there.
class HelperDebugTest : public ::testing::TestWithParam<QString> {};

TEST_P(HelperDebugTest, SessionStopsAtABreakpointStepsAndRunsToTheEnd)
{
    StandInHelper helper;
    ASSERT_TRUE(helper.start());
    const QString project = makeProject(helper.home.path(), QStringLiteral("proj"),
                                        {{QStringLiteral("calc.py"), QStringLiteral("numbers = [1, 2, 3]\n"
                                                                                    "total = sum(numbers)\n"
                                                                                    "doubled = total * 2\n"
                                                                                    "print('doubled', doubled)\n")}});
    const QString script = QDir(project).filePath(QStringLiteral("calc.py"));
    // The parameter goes in as the last argument, so the whole test runs once for each way of
    // finding debugpy.
    auto started = helper.client().debug().startSession(QUrl::fromLocalFile(project), QUrl::fromLocalFile(project), std::nullopt, GetParam());
    ASSERT_TRUE(started.has_value()) << quelboExternalHelperErrorMessage(started.error()).toStdString();
    EXPECT_EQ(started->workingDirectory, project);
    EXPECT_FALSE(started->pythonExecutable.isEmpty());

    DebugChannel channel(helper, started->sessionID);
    const QJsonObject capabilities = channel.call(QStringLiteral("initialize"), {{QStringLiteral("clientID"), QStringLiteral("quelbo")},
                                                                                 {QStringLiteral("adapterID"), QStringLiteral("debugpy")},
                                                                                 {QStringLiteral("linesStartAt1"), true},
                                                                                 {QStringLiteral("columnsStartAt1"), true},
                                                                                 {QStringLiteral("pathFormat"), QStringLiteral("path")}});
    EXPECT_TRUE(capabilities.value(QStringLiteral("supportsConfigurationDoneRequest")).toBool());
    // The launch is answered only after the configuration is done.
    const int launch = channel.send(QStringLiteral("launch"), {{QStringLiteral("program"), script},
                                                               {QStringLiteral("cwd"), project},
                                                               {QStringLiteral("python"), QJsonArray{started->pythonExecutable}},
                                                               {QStringLiteral("console"), QStringLiteral("internalConsole")},
                                                               {QStringLiteral("justMyCode"), true}});
    // The adapter announces here that it is ready for breakpoints. They are set between this event
    // and configurationDone, so they are in place before the script's code runs; set later, the
    // short script could be over first.
    ASSERT_TRUE(channel.event(QStringLiteral("initialized"))) << channel.adapterErrors().toStdString();
    const QJsonObject breakpoints = channel.call(QStringLiteral("setBreakpoints"),
                                                 {{QStringLiteral("source"), QJsonObject{{QStringLiteral("path"), script}}},
                                                  {QStringLiteral("breakpoints"), QJsonArray{QJsonObject{{QStringLiteral("line"), 3}}}}});
    // One breakpoint was asked for, so one entry must come back. That it really works is shown by
    // the stop further down.
    ASSERT_EQ(breakpoints.value(QStringLiteral("breakpoints")).toArray().size(), 1);
    channel.call(QStringLiteral("configurationDone"));
    ASSERT_TRUE(channel.response(launch));

    const auto stopped = channel.event(QStringLiteral("stopped"));
    ASSERT_TRUE(stopped) << channel.adapterErrors().toStdString();
    EXPECT_EQ(stopped->value(QStringLiteral("body")).toObject().value(QStringLiteral("reason")).toString(), QStringLiteral("breakpoint"));
    // The thread ID from this event is needed by the stack, step and continue requests that
    // follow.
    const int thread = stopped->value(QStringLiteral("body")).toObject().value(QStringLiteral("threadId")).toInt();
    const QJsonObject frame = frameAtTop(channel, thread);
    EXPECT_EQ(frame.value(QStringLiteral("line")).toInt(), 3);
    EXPECT_EQ(frame.value(QStringLiteral("source")).toObject().value(QStringLiteral("path")).toString(), script);

    // Variables are reached in steps: the frame's ID gives its scopes, and a scope's
    // variablesReference gives its variables. These handles hold while the thread stays stopped,
    // so this comes before the step.
    const QJsonArray scopes = channel.call(QStringLiteral("scopes"), {{QStringLiteral("frameId"), frame.value(QStringLiteral("id"))}})
                                  .value(QStringLiteral("scopes")).toArray();
    ASSERT_FALSE(scopes.isEmpty());
    const QJsonArray variables =
        channel.call(QStringLiteral("variables"), {{QStringLiteral("variablesReference"),
                                                    scopes.first().toObject().value(QStringLiteral("variablesReference"))}})
            .value(QStringLiteral("variables")).toArray();
    QString total;
    for (const QJsonValue &variable : variables)
        if (variable.toObject().value(QStringLiteral("name")) == QLatin1String("total"))
            total = variable.toObject().value(QStringLiteral("value")).toString();
    EXPECT_EQ(total, QStringLiteral("6"));

    // The answer says the step was accepted, not that it is finished; a second stopped event tells
    // that. The first one was taken out of the buffer above, so it can't be mistaken for this one.
    channel.call(QStringLiteral("next"), {{QStringLiteral("threadId"), thread}});
    const auto stepped = channel.event(QStringLiteral("stopped"));
    ASSERT_TRUE(stepped);
    EXPECT_EQ(stepped->value(QStringLiteral("body")).toObject().value(QStringLiteral("reason")).toString(), QStringLiteral("step"));
    EXPECT_EQ(frameAtTop(channel, thread).value(QStringLiteral("line")).toInt(), 4);

    channel.call(QStringLiteral("continue"), {{QStringLiteral("threadId"), thread}});
    // exited carries the exit code, terminated says that debugging is over. Both are waited for
    // before the output is checked, so that the reads have passed over what the script printed.
    const auto exited = channel.event(QStringLiteral("exited"));
    ASSERT_TRUE(exited) << channel.adapterErrors().toStdString();
    EXPECT_EQ(exited->value(QStringLiteral("body")).toObject().value(QStringLiteral("exitCode")).toInt(), 0);
    ASSERT_TRUE(channel.event(QStringLiteral("terminated")));
    EXPECT_TRUE(channel.programOutput().contains(QStringLiteral("doubled 12"))) << channel.programOutput().toStdString();

    // After the close the ID must be unknown to the Helper: even a read from the very start gives
    // an error rather than the old output.
    helper.client().debug().closeSession(started->sessionID);
    auto after = helper.client().debug().readOutput(started->sessionID, 0, 0);
    ASSERT_FALSE(after.has_value());
    EXPECT_EQ(after.error().code, QuelboExternalHelperErrorCode::debugFailed);
}

// The empty string runs the case without a package folder, the path the case with one. The second
// needs debugpy installed at that place.
INSTANTIATE_TEST_SUITE_P(Adapters, HelperDebugTest,
                         ::testing::Values(QString(), QStringLiteral("/usr/lib/python3/dist-packages/debugpy")));

// How a debug session comes to its end while its program still runs.
enum class SessionEnd { closed, helperTerminated, helperKilled, clientKilled, clientKilledAfterItsConnectionDropped };

// Gives each case a readable name in the test's output. GoogleTest wants these names unique and
// made of letters, digits and underscores, so a new enumerator needs a case of its own here.
std::string sessionEndName(const ::testing::TestParamInfo<SessionEnd> &info)
{
    switch (info.param) {
    case SessionEnd::closed: return "Closed";
    case SessionEnd::helperTerminated: return "HelperTerminated";
    case SessionEnd::helperKilled: return "HelperKilled";
    case SessionEnd::clientKilled: return "ClientKilled";
    case SessionEnd::clientKilledAfterItsConnectionDropped: return "ClientKilledAfterItsConnectionDropped";
    }
    return "Unknown";
}

// Each parameter is one way of ending the session, and the same check for surviving processes
// follows them all.
class HelperDebugEndTest : public ::testing::TestWithParam<SessionEnd> {};

// The adapter starts a launcher, and the launcher starts the program in a
// process group of its own; a program that ignores SIGTERM must still go.
TEST_P(HelperDebugEndTest, TheDebuggedProgramEndsWithItsSession)
{
    StandInHelper helper;
    // Where a client drops its connection, the Helper looks for its end for
    // one second, not five.
    const bool drops = GetParam() == SessionEnd::clientKilledAfterItsConnectionDropped;
    ASSERT_TRUE(helper.start(drops ? QStringLiteral("clientEnd=1") : QString()));
    // SIGTERM is ignored before the process ID is written, so once the file exists a polite signal
    // can no longer end the program. Writing to pid.tmp and renaming means a reader never finds
    // debuggee.pid half written. The sleep of 600 seconds is far longer than the 60 second waits
    // at the end, so the program does not pass the check by finishing by itself.
    const QString project = makeProject(helper.home.path(), QStringLiteral("proj"),
                                        {{QStringLiteral("sleeper.py"), QStringLiteral("import os, signal, time\n"
                                                                                       "signal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
                                                                                       "open('pid.tmp', 'w').write(str(os.getpid()))\n"
                                                                                       "os.rename('pid.tmp', 'debuggee.pid')\n"
                                                                                       "time.sleep(600)\n")}});
    // The session of the client that dies is started by that client.
    std::optional<OtherClient> other;
    QString sessionID;
    // other is filled in these two cases and left empty otherwise, so the switch further down may
    // use it in its two client cases and nowhere else.
    if (GetParam() == SessionEnd::clientKilled || GetParam() == SessionEnd::clientKilledAfterItsConnectionDropped) {
        other.emplace(helper.socketPath());
        const auto started = other->request(QStringLiteral("/v1/debug/start"), {{QStringLiteral("projectPath"), project}});
        ASSERT_TRUE(started);
        sessionID = started->value(QStringLiteral("sessionID")).toString();
    } else {
        auto started = helper.client().debug().startSession(QUrl::fromLocalFile(project), QUrl::fromLocalFile(project), std::nullopt, {});
        ASSERT_TRUE(started.has_value()) << quelboExternalHelperErrorMessage(started.error()).toStdString();
        sessionID = started->sessionID;
    }
    ASSERT_FALSE(sessionID.isEmpty());

    // The channel talks through the helper's own client even when the other client started the
    // session; the session ID is enough to reach it.
    DebugChannel channel(helper, sessionID);
    channel.call(QStringLiteral("initialize"), {{QStringLiteral("adapterID"), QStringLiteral("debugpy")},
                                                {QStringLiteral("pathFormat"), QStringLiteral("path")}});
    // The interpreter is named outright, because both ways of starting the session leave nothing
    // but its ID for the code here.
    const int launch = channel.send(QStringLiteral("launch"), {{QStringLiteral("program"), QDir(project).filePath(QStringLiteral("sleeper.py"))},
                                                               {QStringLiteral("cwd"), project},
                                                               {QStringLiteral("python"), QJsonArray{QStringLiteral("/usr/bin/python3.11")}},
                                                               {QStringLiteral("console"), QStringLiteral("internalConsole")}});
    ASSERT_TRUE(channel.event(QStringLiteral("initialized"))) << channel.adapterErrors().toStdString();
    channel.call(QStringLiteral("configurationDone"));
    ASSERT_TRUE(channel.response(launch));
    // The launch answer doesn't prove that the script has run. The file does, and it shows that
    // SIGTERM is already being ignored.
    const qint64 program = waitForPidFile(QDir(project).filePath(QStringLiteral("debuggee.pid")));
    ASSERT_GT(program, 0) << channel.adapterErrors().toStdString();
    // The chain is read upwards while all are alive: program, launcher, adapter, Helper. It has to
    // happen before the session ends, since a process whose parent has died is given another
    // parent and the chain is lost.
    const qint64 launcher = parentOf(program);
    const qint64 adapter = parentOf(launcher);
    ASSERT_GT(launcher, 1);
    // Confirms that the two steps up really reached the adapter, so that the IDs watched at the
    // end belong to this session.
    ASSERT_EQ(parentOf(adapter), helper.pid());

    switch (GetParam()) {
    case SessionEnd::closed: helper.client().debug().closeSession(sessionID); break;
    case SessionEnd::helperTerminated: helper.process().terminate(); break;
    case SessionEnd::helperKilled: helper.process().kill(); break;
    case SessionEnd::clientKilled: other->kill(); break;
    case SessionEnd::clientKilledAfterItsConnectionDropped:
        // The client dies well after the Helper saw its connection drop
        // (and made up its mind that it lives on).
        other->dropConnection();
        // Without this wait the kill could come before the Helper had judged the dropped
        // connection, and the case would test much the same as a plain client kill.
        ASSERT_TRUE(waitUntil([&] { return helper.timesSeenLivingOn(other->pid()) >= 1; }, 60000))
            << "the Helper never made up its mind about the dropped connection";
        // A dropped connection alone must not end the session while its client lives. This also
        // makes sure that the end seen below follows from the kill.
        ASSERT_FALSE(processEnded(adapter));
        other->kill();
        break;
    }
    // All three are checked even if one fails, each with its own wait of up to 60 seconds, so the
    // output names every process left over.
    for (const auto &[name, pid] : {std::pair{"the program", program}, std::pair{"the launcher", launcher}, std::pair{"the adapter", adapter}})
        EXPECT_TRUE(waitUntil([pid] { return processEnded(pid); }, 60000)) << name << " outlived its session";
}

INSTANTIATE_TEST_SUITE_P(Ends, HelperDebugEndTest,
                         ::testing::Values(SessionEnd::closed, SessionEnd::helperTerminated, SessionEnd::helperKilled,
                                           SessionEnd::clientKilled, SessionEnd::clientKilledAfterItsConnectionDropped),
                         sessionEndName);

// A child Python process of the debugged program is debugged through a
// session of its own on the port the adapter offers for it, and only there.
TEST(HelperDebugChildren, AChildProcessIsDebuggedOnThePortTheAdapterOffered)
{
    // parent.py starts child.py and waits for it. Because of check=True a failing child would
    // raise an error in the parent, so "parent done" also shows that the child ended well.
    StandInHelper helper;
    ASSERT_TRUE(helper.start());
    const QString project = makeProject(helper.home.path(), QStringLiteral("proj"),
                                        {{QStringLiteral("parent.py"), QStringLiteral("import subprocess, sys\n"
                                                                                      "subprocess.run([sys.executable, 'child.py'], check=True)\n"
                                                                                      "print('parent done')\n")},
                                         {QStringLiteral("child.py"), QStringLiteral("answer = 6 * 7\n"
                                                                                     "print('child says', answer)\n")}});
    const QString childScript = QDir(project).filePath(QStringLiteral("child.py"));
    auto started = helper.client().debug().startSession(QUrl::fromLocalFile(project), QUrl::fromLocalFile(project), std::nullopt, {});
    ASSERT_TRUE(started.has_value()) << quelboExternalHelperErrorMessage(started.error()).toStdString();
    EXPECT_TRUE(started->attachesChildProcesses);
    // Shared by both sessions, as each has its own handshake and must be initialized by itself.
    const QJsonObject initialize{{QStringLiteral("adapterID"), QStringLiteral("debugpy")},
                                 {QStringLiteral("pathFormat"), QStringLiteral("path")},
                                 {QStringLiteral("linesStartAt1"), true}};

    DebugChannel parent(helper, started->sessionID);
    parent.call(QStringLiteral("initialize"), initialize);
    // subProcess asks debugpy to take in Python processes that the program starts, which leads to
    // the debugpyAttach event awaited below.
    const int launch = parent.send(QStringLiteral("launch"), {{QStringLiteral("program"), QDir(project).filePath(QStringLiteral("parent.py"))},
                                                              {QStringLiteral("cwd"), project},
                                                              {QStringLiteral("python"), QJsonArray{started->pythonExecutable}},
                                                              {QStringLiteral("console"), QStringLiteral("internalConsole")},
                                                              {QStringLiteral("subProcess"), true}});
    ASSERT_TRUE(parent.event(QStringLiteral("initialized"))) << parent.adapterErrors().toStdString();
    parent.call(QStringLiteral("configurationDone"));
    ASSERT_TRUE(parent.response(launch));

    // The event comes on the parent's channel when the child process is waiting for a debugger.
    // Its body holds the port to connect to, and is also passed back unchanged as the arguments of
    // attach.
    const auto offered = parent.event(QStringLiteral("debugpyAttach"));
    ASSERT_TRUE(offered) << parent.adapterErrors().toStdString();
    const QJsonObject attachArguments = offered->value(QStringLiteral("body")).toObject();
    const int port = attachArguments.value(QStringLiteral("connect")).toObject().value(QStringLiteral("port")).toInt();
    ASSERT_GT(port, 0);

    // A port the adapter never offered is not connected to.
    for (const int other : {port == 65535 ? port - 1 : port + 1, 0}) {
        // Tried with a neighbouring port and with 0: an offer of 40000 gives 40001, and 65535
        // gives 65534 so as to stay in range. These attempts come before the real one, which must
        // still work after them.
        const auto refused = helper.client().debug().attachChildSession(started->sessionID, other);
        ASSERT_FALSE(refused.has_value()) << other;
        EXPECT_EQ(refused.error().code, QuelboExternalHelperErrorCode::debugFailed);
    }
    // The right port with an unknown session ID is refused too, so an offer counts for the session
    // it was made to.
    EXPECT_FALSE(helper.client().debug().attachChildSession(QStringLiteral("nope"), port).has_value());

    const auto attached = helper.client().debug().attachChildSession(started->sessionID, port);
    ASSERT_TRUE(attached.has_value()) << quelboExternalHelperErrorMessage(attached.error()).toStdString();
    EXPECT_NE(attached->sessionID, started->sessionID);
    // A channel of its own keeps the child's numbering, cursors and buffer apart from the
    // parent's. Both sessions send events of the same names, such as initialized.
    DebugChannel child(helper, attached->sessionID);
    child.call(QStringLiteral("initialize"), initialize);
    // Like launch, this is answered after configurationDone, so it is sent without waiting and its
    // answer collected later.
    const int attach = child.send(QStringLiteral("attach"), attachArguments);
    ASSERT_TRUE(child.event(QStringLiteral("initialized")));
    const QJsonObject breakpoints = child.call(QStringLiteral("setBreakpoints"),
                                               {{QStringLiteral("source"), QJsonObject{{QStringLiteral("path"), childScript}}},
                                                {QStringLiteral("breakpoints"), QJsonArray{QJsonObject{{QStringLiteral("line"), 2}}}}});
    ASSERT_EQ(breakpoints.value(QStringLiteral("breakpoints")).toArray().size(), 1);
    child.call(QStringLiteral("configurationDone"));
    ASSERT_TRUE(child.response(attach));

    const auto stopped = child.event(QStringLiteral("stopped"));
    ASSERT_TRUE(stopped);
    const int thread = stopped->value(QStringLiteral("body")).toObject().value(QStringLiteral("threadId")).toInt();
    const QJsonObject frame = frameAtTop(child, thread);
    EXPECT_EQ(frame.value(QStringLiteral("line")).toInt(), 2);
    EXPECT_EQ(frame.value(QStringLiteral("source")).toObject().value(QStringLiteral("path")).toString(), childScript);

    // The child has to go on before the parent can: subprocess.run returns when the child ends. So
    // the child's end is awaited first, then the parent's exit.
    child.call(QStringLiteral("continue"), {{QStringLiteral("threadId"), thread}});
    ASSERT_TRUE(child.event(QStringLiteral("terminated")));
    ASSERT_TRUE(parent.event(QStringLiteral("exited"))) << parent.adapterErrors().toStdString();
    // child.py inherits the parent's standard output, so its line, with 6 * 7 = 42, is looked for
    // on the parent's channel and not on the child's.
    EXPECT_TRUE(parent.programOutput().contains(QStringLiteral("child says 42"))) << parent.programOutput().toStdString();
    EXPECT_TRUE(parent.programOutput().contains(QStringLiteral("parent done"))) << parent.programOutput().toStdString();

    // Closing the adapter's session closes its children's.
    helper.client().debug().closeSession(started->sessionID);
    // The child's session was not closed by its own ID, so a failing read here shows that it went
    // with its parent's.
    EXPECT_FALSE(helper.client().debug().readOutput(attached->sessionID, 0, 0).has_value());
}

// Covers requests that name something that isn't there: a session ID never handed out, and a
// project folder that doesn't exist. Both must come back as debugFailed.
TEST(HelperDebugRequests, WritesAndReadsNeedALiveSession)
{
    StandInHelper helper;
    ASSERT_TRUE(helper.start());
    // The message itself is a valid empty object, so the session ID is what the request is refused
    // for.
    auto write = helper.client().debug().request(QStringLiteral("v1/debug/write"),
                                              QuelboHelperDebugClient::writeBody(QStringLiteral("nope"), "{}"));
    ASSERT_FALSE(write.has_value());
    EXPECT_EQ(write.error().code, QuelboExternalHelperErrorCode::debugFailed);
    // A project folder that does not exist is refused before anything starts.
    auto started = helper.client().debug().startSession(QUrl::fromLocalFile(helper.home.path() + QStringLiteral("/missing")),
                                                     QUrl::fromLocalFile(helper.home.path()), std::nullopt, QString());
    ASSERT_FALSE(started.has_value());
    EXPECT_EQ(started.error().code, QuelboExternalHelperErrorCode::debugFailed);
}

} // namespace
