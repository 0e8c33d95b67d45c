// The visual debugger against a scripted debug adapter behind a fake Helper:
// the protocol's faults the real adapter cannot be made to show.
#include "ExecutionFixture.h"

#include "tests/apps/quelbo/helper_client/FakeHelperClient.h"

#include "apps/quelbo/workspace/run/QuelboVisualDebugSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

namespace {

// Polls with a limit of 20000 and returns whether the condition came true, so callers wrap it in
// ASSERT_TRUE or EXPECT_TRUE to report a wait that ran out.
template <class F>
bool spin(F condition)
{
    return spinUntil(condition, 20000);
}

// Text that does not parse, or whose top level is not an object, gives an empty object, whose
// lookups then yield default values.
QJsonObject json(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// A debug adapter played by the test: it sees every request written to the
// Helper's debug channel and queues the messages the read loop gets back.
// By default it answers every request with success and sends "initialized"
// after "initialize"; a command's behaviour can be replaced.
class ScriptedAdapter {
public:
    using Behaviour = std::function<void(ScriptedAdapter &, const QJsonObject &request)>;

    // Takes the fake's debug routes; the fake must end (joining its
    // threads) before the adapter goes.
    void install(FakeHelper &fake)
    {
        // The status names a version but says nothing about sessions for child processes; the
        // "subProcess" check in the first test rests on that.
        fake.route("GET", "/v1/status", FakeHelper::Response{200, R"({"ok":true,"authenticated":true,"version":"0.6.0"})"});
        // Each start opens a numbered session, S1, then S2, with an empty message queue, so that a
        // read from cursor 0 gets nothing of the session before. Recorded requests and closed
        // sessions are kept, which lets tests compare across sessions.
        fake.route("POST", "/v1/debug/start", [this](const FakeHelper::Request &) {
            std::lock_guard lock(mutex_);
            ++sessions_;
            messages_.clear();
            running_ = true;
            return FakeHelper::Response{
                200, QJsonDocument(QJsonObject{{"ok", true},
                                               {"sessionID", QStringLiteral("S%1").arg(sessions_)},
                                               {"pythonExecutable", "/usr/bin/python3"},
                                               {"workingDirectory", "/p"}})
                         .toJson()};
        });
        // The adapter message travels as base64 text inside the JSON body, so it is unwrapped
        // twice. The HTTP reply says just that the write arrived; the adapter's own answer goes
        // into the queue that the read route serves.
        fake.route("POST", "/v1/debug/write", [this](const FakeHelper::Request &request) {
            const QJsonObject message = json(QByteArray::fromBase64(json(request.body).value("message").toString().toLatin1()));
            Behaviour behaviour;
            {
                // The behaviour is copied under the lock but called after it is released:
                // behaviours call respond, event or end, which take the same non-recursive mutex
                // and would deadlock. The request is recorded first, so a test that sees the
                // answer also finds the request.
                std::lock_guard lock(mutex_);
                requests_.append(message);
                behaviour = behaviours_.value(message.value("command").toString());
            }
            if (behaviour)
                behaviour(*this, message);
            else
                respond(message);
            return FakeHelper::Response{200, R"({"ok":true})"};
        });
        fake.route("POST", "/v1/debug/read", [this](const FakeHelper::Request &request) {
            const QJsonObject body = json(request.body);
            // The cursor is the number of messages the client already has. With three queued and a
            // cursor of 1, the reply carries the second and third and a new cursor of 3. Nothing
            // is removed from the queue, so a repeated cursor gets the same messages again.
            const qint64 cursor = body.value("cursor").toInteger();
            std::unique_lock lock(mutex_);
            // This fake answers one request at a time per connection, so a
            // read waits only briefly to let writes through.
            changed_.wait_for(lock, std::chrono::milliseconds(std::min(body.value("waitMilliseconds").toInt(), 20)),
                              [&] { return messages_.size() > cursor || !running_ || !stderr_.isEmpty(); });
            QJsonArray messages;
            for (qint64 index = cursor; index < messages_.size(); ++index)
                messages.append(QString::fromLatin1(messages_[index].toBase64()));
            QJsonObject reply{{"ok", true}, {"messages", messages}, {"cursor", double(messages_.size())}, {"running", running_}};
            // Error output the way a Helper without an error cursor sends it: all of it, every time.
            if (!stderr_.isEmpty())
                reply.insert("stderr", stderr_.takeFirst());
            // The code is reported once the process has ended, and left out if no code was given
            // to end().
            if (!running_ && exitCode_)
                reply.insert("exitCode", *exitCode_);
            return FakeHelper::Response{200, QJsonDocument(reply).toJson()};
        });
        // Closing just records the session's ID, so that tests can check which sessions were
        // closed and how often.
        fake.route("POST", "/v1/debug/close", [this](const FakeHelper::Request &request) {
            std::lock_guard lock(mutex_);
            closed_.append(json(request.body).value("sessionID").toString());
            return FakeHelper::Response{200, R"({"ok":true})"};
        });
        // The event is queued after the response. A test that replaces this behaviour also loses
        // the event and has to send it itself, or leave it out to hold up the start. It is
        // inserted without the lock because install runs before the fake starts.
        behaviours_.insert("initialize", [](ScriptedAdapter &adapter, const QJsonObject &request) {
            adapter.respond(request);
            adapter.event("initialized");
        });
    }

    // Applies to requests that arrive from now on and replaces the earlier behaviour for that
    // command. The behaviour runs on the thread that serves the write, so test variables it shares
    // need their own lock.
    void on(const QString &command, Behaviour behaviour)
    {
        std::lock_guard lock(mutex_);
        behaviours_.insert(command, std::move(behaviour));
    }
    // Queues the bytes as they are, so a test can send something that is not a proper adapter
    // message.
    void push(const QByteArray &message)
    {
        std::lock_guard lock(mutex_);
        messages_.append(message);
        changed_.notify_all();
    }
    // All the messages are appended under one lock, so a read that gets the first of them gets the
    // rest too. Tests rely on this to deliver an answer and an event together.
    void pushAll(const QList<QJsonObject> &messages)
    {
        std::lock_guard lock(mutex_);
        for (const QJsonObject &message : messages)
            messages_.append(QJsonDocument(message).toJson(QJsonDocument::Compact));
        changed_.notify_all();
    }
    // Copies the request's "seq" into "request_seq", by which the client matches an answer to the
    // request waiting for it.
    static QJsonObject response(const QJsonObject &request, bool success = true, const QJsonObject &body = {})
    {
        return {{"type", "response"}, {"request_seq", request.value("seq")}, {"success", success},
                {"command", request.value("command")}, {"body", body}};
    }
    static QJsonObject eventMessage(const QString &name, const QJsonObject &body = {})
    {
        return {{"type", "event"}, {"event", name}, {"body", body}};
    }
    void respond(const QJsonObject &request, bool success = true, const QJsonObject &body = {})
    {
        pushAll({response(request, success, body)});
    }
    void event(const QString &name, const QJsonObject &body = {}) { pushAll({eventMessage(name, body)}); }
    void pushStderr(const QString &text)
    {
        std::lock_guard lock(mutex_);
        stderr_.append(text);
        changed_.notify_all();
    }
    // From now on reads report that the process is not running and return without waiting.
    // Messages queued before are still delivered, because a read sends everything from its cursor
    // on.
    void end(std::optional<int> exitCode)
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        exitCode_ = exitCode;
        changed_.notify_all();
    }

    // Returns a copy made under the lock, since the fake's threads may append meanwhile. Without a
    // command it returns every request of all sessions in order of arrival.
    QList<QJsonObject> requests(const QString &command = {}) const
    {
        std::lock_guard lock(mutex_);
        if (command.isEmpty())
            return requests_;
        QList<QJsonObject> matching;
        for (const QJsonObject &request : requests_)
            if (request.value("command") == command)
                matching.append(request);
        return matching;
    }
    QStringList closed() const
    {
        std::lock_guard lock(mutex_);
        return closed_;
    }

private:
    // The route handlers and the test's own thread share the fields below; it is mutable so that
    // the const accessors can lock it.
    mutable std::mutex mutex_;
    // Wakes a waiting read when a message or error output is queued or the process ends, so the
    // read need not wait out its time.
    std::condition_variable changed_;
    QHash<QString, Behaviour> behaviours_;
    QList<QJsonObject> requests_;
    // A message's index here is its cursor position, so entries are only appended until the next
    // start clears the list.
    QList<QByteArray> messages_;
    // Each entry is the whole error output at one moment, and each read takes one entry, so texts
    // queued in a row arrive in separate replies.
    QStringList stderr_;
    QStringList closed_;
    bool running_ = true;
    std::optional<int> exitCode_;
    int sessions_ = 0;
};

using State = QuelboDebugSessionModel::State;

// Runs a real debug session object against the scripted adapter. Requests pass from the debugger
// through the client to the fake's write route and into the adapter; answers and events come back
// through the read route. All of this is asynchronous, so tests wait with spin, and the callbacks'
// arguments are collected in lists to be compared afterwards.
class DebugAdapterClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The routes are in place before the fake starts, and the callbacks below are set before a
        // session can start, so no early request or event is missed.
        adapter.install(fake);
        ASSERT_TRUE(fake.start());
        // The client outlives the test: reads and closes may still be queued.
        client = makeFakeHelperClient(fake).release();
        debugger = std::make_unique<QuelboVisualDebugSession>(*client);
        debugger->onLocationChange = [this](const std::optional<QuelboDebugLocation> &location) { locations.append(location); };
        debugger->onSessionEnd = [this](const std::optional<QString> &message) { ends.append(message); };
    }
    void TearDown() override
    {
        // The debugger goes first, while the fake and the adapter still exist; events already
        // queued are then delivered before the members are destroyed.
        debugger.reset();
        QCoreApplication::processEvents();
    }

    // The fake does not open these paths; they matter because the tests compare them. A breakpoint
    // in "a.py" is expected to reach the adapter as "/p/a.py".
    QuelboVisualDebugSession::Launch launch(const QList<QuelboBookmark> &breakpoints = {}) const
    {
        QuelboVisualDebugSession::Launch l;
        l.projectURL = QUrl::fromLocalFile("/p");
        l.workingDirectoryURL = QUrl::fromLocalFile("/p");
        l.programURL = QUrl::fromLocalFile("/p/app.py");
        l.debugpyPath = "/toolchain/python";
        l.breakpoints = breakpoints;
        return l;
    }
    // Starts and waits for the start's outcome.
    QuelboVisualDebugSession::Result<void> start(const QList<QuelboBookmark> &breakpoints = {})
    {
        auto future = debugger->start(launch(breakpoints));
        EXPECT_TRUE(spin([&] { return future.isFinished(); }));
        // A cancelled future can finish without a result, and asking it for one would be invalid,
        // so that case is turned into the cancelled error.
        if (future.resultCount() == 0)
            return std::unexpected(QuelboDebugSessionError::cancelled());
        return future.result();
    }
    void stop()
    {
        auto future = debugger->stop();
        EXPECT_TRUE(spin([&] { return future.isFinished(); }));
    }
    // Returns as soon as the debugger counts as paused, which may be before threads, frames and
    // variables have been fetched; tests that need those wait for them separately.
    void pause(int threadID = 1)
    {
        adapter.event("stopped", {{"reason", "breakpoint"}, {"threadId", threadID}});
        ASSERT_TRUE(spin([&] { return debugger->isPaused(); }));
    }

    // Declared before the fake on purpose: members are destroyed in reverse order, so the fake
    // ends its threads while the adapter they call still exists.
    ScriptedAdapter adapter;
    FakeHelper fake;
    QuelboHelperClient *client = nullptr;
    std::unique_ptr<QuelboVisualDebugSession> debugger;
    QList<std::optional<QuelboDebugLocation>> locations;
    // One entry for each call of onSessionEnd: nullopt for an end without a message, otherwise the
    // failure's text.
    QList<std::optional<QString>> ends;
};

TEST_F(DebugAdapterClientTest, SequenceNumbersGoOnAcrossSessionsAndNeedASession)
{
    // Without a session the future comes back already finished with an error, and the request uses
    // up no number: the next one is still 1.
    auto without = debugger->request("threads", {});
    ASSERT_TRUE(without.isFinished());
    EXPECT_EQ(without.result().error(), QuelboDebugSessionError::unavailable());
    EXPECT_EQ(debugger->nextSequence(), 1);

    ASSERT_TRUE(start().has_value());
    EXPECT_EQ(debugger->state(), State::running());
    EXPECT_EQ(debugger->statusMessage(), QStringLiteral("Running \u00B7 app.py"));
    EXPECT_TRUE(debugger->hasVisualSession());
    // Lists every request with its number, so that both the order of the handshake and the
    // numbering are compared at once. With no breakpoints given, no setBreakpoints request
    // appears.
    QStringList order;
    for (const QJsonObject &request : adapter.requests())
        order << request.value("command").toString() + u'#' + QString::number(request.value("seq").toInt());
    EXPECT_EQ(order, (QStringList{"initialize#1", "launch#2", "configurationDone#3"}));
    const QJsonObject launchArguments = adapter.requests("launch").first().value("arguments").toObject();
    EXPECT_EQ(launchArguments.value("program"), "/p/app.py");
    EXPECT_EQ(launchArguments.value("console"), "internalConsole");
    EXPECT_EQ(launchArguments.value("stopOnEntry"), false);
    // This Helper does not say it opens sessions for child processes: were
    // the adapter to offer them, each would wait for one, and the program
    // with it.
    EXPECT_EQ(launchArguments.value("subProcess"), false);

    stop();
    EXPECT_EQ(debugger->state(), State::finished(std::nullopt));
    EXPECT_EQ(debugger->statusMessage(), "Debugger stopped");
    EXPECT_FALSE(debugger->hasVisualSession());
    EXPECT_TRUE(spin([&] { return adapter.closed().contains("S1"); }));
    ASSERT_EQ(adapter.requests("disconnect").size(), 1);
    EXPECT_EQ(adapter.requests("disconnect").first().value("arguments").toObject().value("terminateDebuggee"), true);

    ASSERT_TRUE(start().has_value());
    // The handshake used 1 to 3 and the disconnect 4, so the second session begins at 5 instead of
    // starting over.
    EXPECT_EQ(adapter.requests("initialize").last().value("seq").toInt(), 5);
    // The stop of a session that nothing started does not touch a failure.
    EXPECT_TRUE(ends.isEmpty());
}

TEST_F(DebugAdapterClientTest, TimedOutRequestReadsItsCommandAndItsLateResponseChangesNothing)
{
    QJsonObject threadsRequest;
    std::mutex threadsLock;
    // Keeps the request but does not answer it, which makes it time out. The lock is needed
    // because this runs on the fake's thread while the test reads the same variable.
    adapter.on("threads", [&](ScriptedAdapter &, const QJsonObject &request) {
        std::lock_guard lock(threadsLock);
        threadsRequest = request;
    });
    ASSERT_TRUE(start().has_value());
    // Shortened after the start, so that the handshake still has the usual time.
    debugger->setRequestTimeout(300);
    pause();
    ASSERT_TRUE(spin([&] { return debugger->consoleOutput().contains("Could not inspect"); }));
    EXPECT_EQ(debugger->consoleOutput(),
              "Could not inspect the paused process: The debugger timed out while waiting for threads.\n");

    // The answer comes after all: nobody waits for it any more.
    const auto written = [&] {
        std::lock_guard lock(threadsLock);
        return threadsRequest;
    };
    ASSERT_TRUE(spin([&] { return !written().isEmpty(); }));
    // The answer names a thread, so if it were still accepted, a stackTrace request would follow
    // and frames could appear.
    adapter.respond(written(), true, {{"threads", QJsonArray{QJsonObject{{"id", 1}, {"name", "main"}}}}});
    // Messages are handled in order, so once this output shows, the late answer before it has been
    // dealt with and the checks below mean something.
    adapter.event("output", {{"output", "after\n"}});
    ASSERT_TRUE(spin([&] { return debugger->consoleOutput().endsWith("after\n"); }));
    EXPECT_TRUE(debugger->frames().isEmpty());
    EXPECT_TRUE(adapter.requests("stackTrace").isEmpty());
    EXPECT_TRUE(debugger->isPaused());
}

TEST_F(DebugAdapterClientTest, ExitedThenTerminatedEndsTheSessionOnce)
{
    ASSERT_TRUE(start().has_value());
    // Three signs of the end arrive: two events and the Helper's report of a process that is no
    // longer running. They must add up to one call of onSessionEnd, and the code 3 from the event
    // must win over the Helper's 0.
    adapter.event("exited", {{"exitCode", 3}});
    adapter.event("terminated");
    adapter.end(0);
    ASSERT_TRUE(spin([&] { return !debugger->sessionID() && adapter.closed().contains("S1"); }));
    // Gives a second end notice, were one queued, the chance to arrive before the list is
    // compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(debugger->state(), State::finished(3));
    EXPECT_EQ(debugger->statusMessage(), "Process finished with exit code 3");
    EXPECT_EQ(ends, (QList<std::optional<QString>>{std::nullopt}));
    EXPECT_FALSE(debugger->hasVisualSession());
    EXPECT_EQ(adapter.closed(), QStringList{"S1"});

    // An adapter that ends without either event ends the session too.
    ASSERT_TRUE(start().has_value());
    // Just "terminated" comes here, with no exit code before it, so the state holds no code and
    // the status does not name one. The 3 of the session before must not carry over.
    adapter.event("terminated");
    ASSERT_TRUE(spin([&] { return ends.size() == 2; }));
    EXPECT_EQ(debugger->state(), State::finished(std::nullopt));
    EXPECT_EQ(debugger->statusMessage(), "Debug session finished");
}

// The adapter ends the program a Stop asked it to end with a code of its
// own (247 for debugpy): the session reads as stopped, at no moment as
// finished with that code. A program that crashed names its signal.
TEST_F(DebugAdapterClientTest, AStoppedSessionSaysStoppedAndACrashNamesItsSignal)
{
    // Collects the status at every state change, so a code shown for just a moment is caught even
    // if "Debugger stopped" replaces it at once.
    QStringList shown;
    QObject::connect(debugger.get(), &QuelboDebugSessionModel::stateChanged, debugger.get(),
                     [&] { shown.append(debugger->statusMessage()); });
    // The exit events are queued ahead of the answer to the disconnect, so the debugger learns of
    // code 247 while its stop is still under way.
    adapter.on("disconnect", [](ScriptedAdapter &a, const QJsonObject &request) {
        a.event("exited", {{"exitCode", 247}});
        a.event("terminated");
        a.end(247);
        a.respond(request);
    });
    ASSERT_TRUE(start().has_value());
    stop();
    EXPECT_EQ(debugger->state(), State::finished(std::nullopt));
    EXPECT_EQ(debugger->statusMessage(), "Debugger stopped");
    for (const QString &message : shown)
        EXPECT_FALSE(message.contains("247")) << message.toStdString();

    ASSERT_TRUE(start().has_value());
    // A negative exit code stands for a signal: -11 reads as signal 11, SIGSEGV.
    adapter.event("exited", {{"exitCode", -11}});
    ASSERT_TRUE(spin([&] { return debugger->state().kind == State::Kind::finished; }));
    EXPECT_EQ(debugger->statusMessage(), "Process killed by signal 11 (SIGSEGV)");
}

TEST_F(DebugAdapterClientTest, AStopOnTheFirstLineStaysPaused)
{
    // The stop arrives in the same read as the answer to "configurationDone".
    adapter.on("configurationDone", [](ScriptedAdapter &a, const QJsonObject &request) {
        // One pushAll puts both messages into the same read. When the start then completes, it
        // must not overwrite the paused state with running.
        a.pushAll({ScriptedAdapter::response(request),
                   ScriptedAdapter::eventMessage("stopped", {{"reason", "breakpoint"}, {"threadId", 7}})});
    });
    adapter.on("threads", [](ScriptedAdapter &a, const QJsonObject &request) {
        a.respond(request, true, {{"threads", QJsonArray{QJsonObject{{"id", 7}, {"name", "MainThread"}}}}});
    });
    adapter.on("stackTrace", [](ScriptedAdapter &a, const QJsonObject &request) {
        a.respond(request, true,
                  {{"stackFrames", QJsonArray{QJsonObject{{"id", 11}, {"name", "<module>"}, {"line", 0},
                                                          {"source", QJsonObject{{"path", "/p/app.py"}}}},
                                              QJsonObject{{"id", 12}, {"name", "runner"}, {"line", 4}},
                                              QJsonObject{{"id", 13}, {"name", "no line"}}}}});
    });
    // A variablesReference of 0 means there is nothing to fetch, so just "Locals" leads to a
    // variables request.
    adapter.on("scopes", [](ScriptedAdapter &a, const QJsonObject &request) {
        a.respond(request, true, {{"scopes", QJsonArray{QJsonObject{{"name", "Locals"}, {"variablesReference", 5}},
                                                        QJsonObject{{"name", "Empty"}, {"variablesReference", 0}}}}});
    });
    // "broken" has no value and is left out. "xs" has no type, which becomes nullopt, and keeps
    // reference 9, while "x" gets 0 for its missing reference.
    adapter.on("variables", [](ScriptedAdapter &a, const QJsonObject &request) {
        a.respond(request, true, {{"variables", QJsonArray{QJsonObject{{"name", "x"}, {"value", "1"}, {"type", "int"}},
                                                           QJsonObject{{"name", "broken"}},
                                                           QJsonObject{{"name", "xs"}, {"value", "[1]"}, {"variablesReference", 9}}}}});
    });
    ASSERT_TRUE(start().has_value());
    EXPECT_EQ(debugger->state(), State::paused("breakpoint"));
    EXPECT_EQ(debugger->statusMessage(), QStringLiteral("Paused \u00B7 breakpoint"));
    ASSERT_TRUE(spin([&] { return !debugger->variables().isEmpty(); }));

    EXPECT_EQ(debugger->stoppedThreadID(), 7);
    ASSERT_EQ(debugger->frames().size(), 2);
    EXPECT_EQ(debugger->frames()[0], (QuelboDebugFrame{11, "<module>", QString("/p/app.py"), 0, 1, std::nullopt}));
    EXPECT_EQ(debugger->frames()[1].sourcePath, std::nullopt);
    EXPECT_EQ(debugger->selectedFrameID(), 11);
    // A frame at line 0 is reported at line 1.
    ASSERT_FALSE(locations.isEmpty());
    EXPECT_EQ(locations.last(), (QuelboDebugLocation{QUrl::fromLocalFile("/p/app.py"), 1}));
    EXPECT_EQ(debugger->variables(),
              (QList<QuelboDebugVariable>{{"Locals", "x", "1", QString("int"), 0}, {"Locals", "xs", "[1]", std::nullopt, 9}}));
    EXPECT_EQ(adapter.requests("variables").size(), 1);
    // Variables are requested in a bounded page: at most 500, from the first one on.
    EXPECT_EQ(adapter.requests("variables").first().value("arguments").toObject(),
              (QJsonObject{{"variablesReference", 5}, {"start", 0}, {"count", 500}}));
}

TEST_F(DebugAdapterClientTest, InitializationThatNeverComesFailsTheStartAndClosesTheSession)
{
    // Answers the request but leaves out the "initialized" event, so the start has nothing to go
    // on with.
    adapter.on("initialize", [](ScriptedAdapter &a, const QJsonObject &request) { a.respond(request); });
    // Cuts the wait for the event short, so that the failure comes quickly.
    debugger->setInitializedWait(5, 10);
    const auto started = start();
    ASSERT_FALSE(started.has_value());
    const QString text = "The debugger timed out while waiting for debugger initialization.";
    // The same text must appear in the returned error, in the state and in the status message.
    EXPECT_EQ(quelboDebugSessionErrorMessage(started.error()), text);
    EXPECT_EQ(debugger->state(), State::failed(text));
    EXPECT_EQ(debugger->statusMessage(), text);
    EXPECT_FALSE(debugger->hasVisualSession());
    // The Helper had already opened S1, so the failed start has to close it as well.
    EXPECT_TRUE(spin([&] { return adapter.closed().contains("S1"); }));

    // A stop after the failure keeps it on show.
    stop();
    EXPECT_EQ(debugger->state(), State::failed(text));
}

TEST_F(DebugAdapterClientTest, StopDuringTheHandshakeShowsStoppedNotAFailure)
{
    // Without the "initialized" event the start hangs after sending "launch", which is the moment
    // the stop is meant to hit.
    adapter.on("initialize", [](ScriptedAdapter &a, const QJsonObject &request) { a.respond(request); });
    auto future = debugger->start(launch());
    ASSERT_TRUE(spin([&] { return !adapter.requests("launch").isEmpty(); }));
    stop();
    // The interrupted start has to finish too, and its outcome must not replace the stopped state
    // with a failure.
    ASSERT_TRUE(spin([&] { return future.isFinished(); }));
    EXPECT_EQ(debugger->state(), State::finished(std::nullopt));
    EXPECT_EQ(debugger->statusMessage(), "Debugger stopped");
}

TEST_F(DebugAdapterClientTest, RejectionsInvalidMessagesAndErrorOutput)
{
    ASSERT_TRUE(start().has_value());
    pause(1);
    // The script answers by expression. "bad" is rejected without a message, which calls for the
    // general text. "x = 1" is rejected as a watch and succeeds as "repl" with an empty result.
    // Other expressions give 42.
    adapter.on("evaluate", [](ScriptedAdapter &a, const QJsonObject &request) {
        const QString expression = request.value("arguments").toObject().value("expression").toString();
        if (expression == "bad")
            a.pushAll({QJsonObject{{"type", "response"}, {"request_seq", request.value("seq")}, {"success", false}}});
        else if (expression == "said")
            a.respond(request, false, {});
        else if (expression == "x = 1" && request.value("arguments").toObject().value("context") == "watch")
            a.pushAll({QJsonObject{{"type", "response"}, {"request_seq", request.value("seq")}, {"success", false},
                                   {"message", "SyntaxError: invalid syntax (<string>, line 1)"}}});
        else if (expression == "x = 1")
            a.respond(request, true, {{"result", ""}});
        else
            a.respond(request, true, {{"result", "42"}});
    });
    debugger->evaluate("bad");
    ASSERT_TRUE(spin([&] { return debugger->consoleOutput().contains("rejected"); }));
    debugger->evaluate("answer");
    ASSERT_TRUE(spin([&] { return debugger->consoleOutput().contains("42"); }));
    EXPECT_EQ(debugger->consoleOutput(), "> bad\nThe debugger rejected the request.\n> answer\n42\n");
    // An expression is asked as a watch; a statement, which does not compile
    // as one, runs in the adapter's console context.
    EXPECT_EQ(adapter.requests("evaluate").last().value("arguments").toObject().value("context"), "watch");
    debugger->evaluate("x = 1");
    // An empty result adds no line, so the output ends with the echoed input. The syntax error
    // from the watch attempt is not shown either.
    ASSERT_TRUE(spin([&] { return debugger->consoleOutput().endsWith("> x = 1\n"); })) << debugger->consoleOutput().toStdString();
    EXPECT_EQ(adapter.requests("evaluate").last().value("arguments").toObject().value("context"), "repl");

    const QString before = debugger->consoleOutput();
    // The first is valid JSON but not an object, the second an object without a "type". Each adds
    // one line to the console, and the session goes on.
    adapter.push("[1, 2]");
    adapter.push(R"({"seq": 4})");
    const QString invalid = "The debug adapter returned an invalid message.\n";
    ASSERT_TRUE(spin([&] { return debugger->consoleOutput().size() == before.size() + 2 * invalid.size(); }));
    EXPECT_EQ(debugger->consoleOutput().mid(before.size()), invalid + invalid);
    // Error output from a Helper without an error cursor: only what is new is added.
    for (const char *whole : {"A", "AB", "XY"}) {
        // Waiting after each text makes sure it was taken in before the next one is queued, so
        // each comparison is with the text just before.
        const qsizetype length = debugger->consoleOutput().size();
        adapter.pushStderr(whole);
        ASSERT_TRUE(spin([&] { return debugger->consoleOutput().size() > length; }));
    }
    // "A" is new; "AB" continues it, so only "B" is added; "XY" does not begin with "AB" and is
    // added whole.
    EXPECT_EQ(debugger->consoleOutput().mid(before.size() + 2 * invalid.size()), "ABXY");

    // Evaluating while running, or nothing, sends nothing.
    const qsizetype evaluations = adapter.requests("evaluate").size();
    // The session is still paused here, so it is the empty expression that stops this one; the "x"
    // further down is stopped by the running state.
    debugger->evaluate("");
    debugger->sendExecutionCommand("continue", {{"threadId", 1}});
    // Not polled: the state changes to running when the command is sent, without waiting for the
    // adapter's answer.
    EXPECT_EQ(debugger->state(), State::running());
    debugger->evaluate("x");
    QCoreApplication::processEvents();
    EXPECT_EQ(adapter.requests("evaluate").size(), evaluations);
}

TEST_F(DebugAdapterClientTest, AFailedReadFailsTheSession)
{
    ASSERT_TRUE(start().has_value());
    // Replaces the read route in mid-session. The "stderr" text of a refused read becomes the
    // failure message, and onSessionEnd gets the same text.
    fake.route("POST", "/v1/debug/read", FakeHelper::Response{200, R"({"ok":false,"stderr":"The debug session has ended."})"});
    ASSERT_TRUE(spin([&] { return debugger->state().kind == State::Kind::failed; }));
    EXPECT_EQ(debugger->statusMessage(), "The debug session has ended.");
    EXPECT_EQ(ends, (QList<std::optional<QString>>{QString("The debug session has ended.")}));
    EXPECT_FALSE(debugger->hasVisualSession());
}

TEST_F(DebugAdapterClientTest, BreakpointsAreSentPerFileInLineOrder)
{
    using Kind = QuelboBookmark::Kind;
    const QList<QuelboBookmark> breakpoints{
        {"pkg/b.py", 30, 1, Kind::breakpoint, std::nullopt},
        {"a.py", 5, 1, Kind::bookmark, std::nullopt},
        {"pkg/b.py", 10, 1, Kind::breakpoint, QString("")},
        {"pkg/b.py", 20, 1, Kind::breakpoint, QString("i == 3")},
    };
    ASSERT_TRUE(start(breakpoints).has_value());
    const auto sent = adapter.requests("setBreakpoints");
    ASSERT_EQ(sent.size(), 2);
    // a.py holds only a bookmark: its list is empty, which clears it in the adapter.
    EXPECT_EQ(sent[0].value("arguments").toObject(),
              (QJsonObject{{"source", QJsonObject{{"name", "a.py"}, {"path", "/p/a.py"}}},
                           {"breakpoints", QJsonArray{}},
                           {"sourceModified", false}}));
    EXPECT_EQ(sent[1].value("arguments").toObject().value("breakpoints").toArray(),
              (QJsonArray{QJsonObject{{"line", 10}}, QJsonObject{{"line", 20}, {"condition", "i == 3"}}, QJsonObject{{"line", 30}}}));

    // A change during the session re-sends that file alone; outside the
    // project a file is known by its name.
    debugger->updateBreakpoints({{"other.py", 2, 1, Kind::breakpoint, std::nullopt}}, QUrl::fromLocalFile("/elsewhere/other.py"));
    ASSERT_TRUE(spin([&] { return adapter.requests("setBreakpoints").size() == 3; }));
    EXPECT_EQ(adapter.requests("setBreakpoints").last().value("arguments").toObject().value("breakpoints").toArray(),
              (QJsonArray{QJsonObject{{"line", 2}}}));

    stop();
    debugger->updateBreakpoints({}, QUrl::fromLocalFile("/p/a.py"));
    QCoreApplication::processEvents();
    // With no session, a change of breakpoints sends nothing, so the count stays at 3.
    EXPECT_EQ(adapter.requests("setBreakpoints").size(), 3);
}

TEST_F(DebugAdapterClientTest, RunToLineSetsATemporaryBreakpointThenRestoresTheFile)
{
    using Kind = QuelboBookmark::Kind;
    // The start sends this file's breakpoints once, the run to line a second time and the next
    // pause a third, which is the count awaited at the end.
    ASSERT_TRUE(start({{"app.py", 2, 1, Kind::breakpoint, std::nullopt}}).has_value());
    pause(3);
    debugger->runToLine(QUrl::fromLocalFile("/p/app.py"), 9);
    ASSERT_TRUE(spin([&] { return !adapter.requests("continue").isEmpty(); }));
    EXPECT_EQ(adapter.requests("setBreakpoints").last().value("arguments").toObject().value("breakpoints").toArray(),
              (QJsonArray{QJsonObject{{"line", 2}}, QJsonObject{{"line", 9}}}));
    // The thread to continue is the one named by the last stop, here 3.
    EXPECT_EQ(adapter.requests("continue").first().value("arguments").toObject(), (QJsonObject{{"threadId", 3}}));
    EXPECT_EQ(debugger->state(), State::running());

    pause(3);
    ASSERT_TRUE(spin([&] { return adapter.requests("setBreakpoints").size() == 3; }));
    EXPECT_EQ(adapter.requests("setBreakpoints").last().value("arguments").toObject().value("breakpoints").toArray(),
              (QJsonArray{QJsonObject{{"line", 2}}}));
}

TEST(DebugFrameTest, FromStackFrame)
{
    // Pairs a stack frame's JSON with the frame expected from it; nullopt means that the JSON is
    // refused.
    struct Case {
        const char *json;
        std::optional<QuelboDebugFrame> frame;
    };
    // An integer id, a name and a line are required: leaving out the name or line, or giving the
    // id as a string, refuses the frame. The rest falls back: a column that is missing or not
    // whole, such as 1.5, becomes 1, and a source without a path gives no path.
    const Case cases[] = {
        {R"({"id":1,"name":"f","line":3,"column":5,"source":{"path":"/a.py"}})", QuelboDebugFrame{1, "f", QString("/a.py"), 3, 5, std::nullopt}},
        {R"({"id":1,"name":"f","line":3})", QuelboDebugFrame{1, "f", std::nullopt, 3, 1, std::nullopt}},
        {R"({"id":1,"name":"f","line":3,"source":{"name":"x"}})", QuelboDebugFrame{1, "f", std::nullopt, 3, 1, std::nullopt}},
        {R"({"id":1,"name":"f","line":0,"column":1.5})", QuelboDebugFrame{1, "f", std::nullopt, 0, 1, std::nullopt}},
        {R"({"id":1,"name":"f"})", std::nullopt},
        {R"({"id":"1","name":"f","line":3})", std::nullopt},
        {R"({"id":1,"line":3})", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboDebugFrame::fromStackFrame(json(c.json)), c.frame) << c.json;
    // The ID joins scope, name and reference, so variables of the same name in different scopes
    // stay apart.
    EXPECT_EQ((QuelboDebugVariable{"Locals", "x", "1", std::nullopt, 0}).id(), "Locals:x:0");
}

} // namespace
