/*
 * Drives a pool of real server processes, using a fake server that acts as the request's
 * `behaviour` field tells it. The pool keeps one server for each pair of project and interpreter,
 * and takes requests either through `send`, which waits for the reply, or through `ask`, which
 * hands it to a callback. Much of the pool's work happens on a thread of its own, so the tests
 * poll for effects such as a process ending instead of expecting them at once. Process ids and the
 * server's own request count show whether a server was reused or replaced.
 */
#include "libs/language_server/QuelboLanguageServerPool.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Long enough that a request meant to be answered, or to be ended by something else, does not time
// out first. Tests of timeouts pass shorter limits.
constexpr auto kLimit = 30s;

// Waits for a condition that the pool's thread brings about.
bool eventually(const std::function<bool()> &condition)
{
    // 600 looks 50 ms apart make about 30 seconds before giving up.
    for (int i = 0; i < 600; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    // One more look, for a change that came during the last sleep.
    return condition();
}

// Signal 0 delivers nothing and only checks that the process can be signalled. An ended child that
// has not been reaped still counts as alive, so false also means that it was waited for. A pid of
// 0 would name the caller's own process group and look alive, hence the tests' checks that a pid
// is above 0.
bool processAlive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

class LanguageServerPoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running.
        ASSERT_TRUE(dir.isValid());
        // The servers use their project folder as working directory, so both folders must exist
        // before a launch.
        for (const char *name : {"a", "b"})
            QDir(dir.path()).mkpath(QString::fromLatin1(name));
    }

    QuelboLanguageServerLaunch launch(const QString &project, const QString &interpreter = {}) const
    {
        QuelboLanguageServerLaunch l;
        // The fake server is run in node's place, so these tests need no node.
        l.nodePath = QStringLiteral(QUELBO_TEST_DATA_DIR "/fake_language_server.py");
        l.scriptPath = QStringLiteral("lsp-request.js");
        l.projectPath = dir.path() + QLatin1Char('/') + project;
        l.interpreter = interpreter;
        return l;
    }

    // The reply object, or an empty one with the failure noted.
    QJsonObject ask(const QuelboLanguageServerLaunch &l, QJsonObject request, std::chrono::milliseconds limit = kLimit)
    {
        auto reply = pool.send(l, request, limit);
        if (!reply) {
            // A success does not clear this, so it tells something only right after an empty
            // reply.
            lastFailure = reply.error();
            return {};
        }
        // A reply is one line and keeps its line end, which the JSON parser skips as white space.
        EXPECT_TRUE(reply->endsWith('\n'));
        return QJsonDocument::fromJson(*reply).object();
    }

    // `extra` is a copy, so adding the key leaves the caller's object as it was.
    static QJsonObject behaviour(const QString &name, QJsonObject extra = {})
    {
        extra.insert(QStringLiteral("behaviour"), name);
        return extra;
    }

    // Declared before the pool and so destroyed after it: the servers are gone before the folders
    // they run in are removed.
    QTemporaryDir dir;
    QuelboLanguageServerPool pool;
    std::optional<QuelboLanguageServerFailure> lastFailure;
};

TEST_F(LanguageServerPoolTest, OneServerPerProjectAndInterpreterKeptBetweenRequests)
{
    const QJsonObject first = ask(launch(QStringLiteral("a")), behaviour(QStringLiteral("echo")));
    const QJsonObject second = ask(launch(QStringLiteral("a")), behaviour(QStringLiteral("echo")));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(second[QStringLiteral("pid")], first[QStringLiteral("pid")]);
    // The server counts the requests it has had, so 2 here means that the same process answered
    // both.
    EXPECT_EQ(second[QStringLiteral("count")].toInt(), 2);
    EXPECT_EQ(first[QStringLiteral("cwd")].toString(), dir.path() + QStringLiteral("/a"));

    const QJsonObject other = ask(launch(QStringLiteral("b")), behaviour(QStringLiteral("echo")));
    const QJsonObject otherInterpreter =
        ask(launch(QStringLiteral("a"), QStringLiteral("/opt/python")), behaviour(QStringLiteral("echo")));
    EXPECT_NE(other[QStringLiteral("pid")], first[QStringLiteral("pid")]);
    EXPECT_NE(otherInterpreter[QStringLiteral("pid")], first[QStringLiteral("pid")]);
    EXPECT_NE(otherInterpreter[QStringLiteral("pid")], other[QStringLiteral("pid")]);
    // Project a, project b, and project a with another interpreter: differing in either part is
    // enough for a server of its own.
    EXPECT_EQ(pool.serverProcessIds().size(), 3);
}

TEST_F(LanguageServerPoolTest, RepliesReachTheirOwnCallersWhateverTheOrder)
{
    // The later request is answered first; each caller still gets its own.
    std::vector<std::thread> threads;
    // Sized before the threads start, so that each writes to its own element and nothing moves
    // meanwhile.
    std::vector<QJsonObject> replies(6);
    for (int i = 0; i < 6; ++i) {
        threads.emplace_back([&, i] {
            // Request 0 waits 0.30 s and request 5 only 0.05 s, so the answers tend to come in the
            // reverse of the order asked.
            replies[i] = ask(launch(QStringLiteral("a")),
                             behaviour(QStringLiteral("wait"), {{QStringLiteral("tag"), i},
                                                                {QStringLiteral("seconds"), 0.05 * (6 - i)}}));
        });
    }
    for (auto &thread : threads)
        thread.join();
    // The default of -1 matters for request 0: a missing tag read as 0 would pass for its reply.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(replies[i][QStringLiteral("tag")].toInt(-1), i);
    // Requests that arrive together before any server runs must share one instead of starting six.
    EXPECT_EQ(pool.serverProcessIds().size(), 1);
}

TEST_F(LanguageServerPoolTest, AServerThatDiesMidRequestIsStartedAgainAndAskedOnce)
{
    // The marker file outlives the crashed process, so it still shows that the first server was
    // reached.
    const QString marker = dir.path() + QStringLiteral("/crashed");
    const QJsonObject reply = ask(launch(QStringLiteral("a")),
                                  behaviour(QStringLiteral("crash-once"), {{QStringLiteral("marker"), marker}}));
    ASSERT_FALSE(reply.isEmpty());
    EXPECT_TRUE(QFile::exists(marker)) << "the first server did not see the request";
    // The count starts again with each process, so 1 means that the server which crashed did not
    // give this answer.
    EXPECT_EQ(reply[QStringLiteral("count")].toInt(), 1) << "answered by a fresh server";

    // A request that ends every server is not tried a third time.
    EXPECT_TRUE(ask(launch(QStringLiteral("a")), behaviour(QStringLiteral("crash"))).isEmpty());
    // Once the second server has died on the request too, the caller gets a failure, and the pool
    // itself stays usable.
    EXPECT_EQ(lastFailure, QuelboLanguageServerFailure::cannotStart);
    // The next request starts a server again.
    EXPECT_FALSE(ask(launch(QStringLiteral("a")), behaviour(QStringLiteral("echo"))).isEmpty());
}

// The pool remembers which file and text it last gave a server, and sends a whole text, an edit
// against the last one, or just a note that nothing changed. The fake server echoes what it
// received, which shows the form chosen.
TEST_F(LanguageServerPoolTest, AFileTextIsSentOnlyWhenTheServerWasNotLastGivenIt)
{
    const QString big(200000, QLatin1Char('x'));
    const QString edited = big + QStringLiteral("y");
    const QString replaced(1000, QLatin1Char('z'));
    const auto request = [](const char *file) {
        return behaviour(QStringLiteral("echo"), {{QStringLiteral("projectPath"), QStringLiteral("/p")},
                                                   {QStringLiteral("filePath"), QLatin1String(file)}});
    };
    enum class Sent { whole, edit, nothing };
    const struct {
        const char *what;
        const char *file;
        // A reference to one of the strings above, which outlive the table.
        const QString &text;
        Sent sent;
    } steps[] = {
        {"the first text", "a.py", big, Sent::whole},
        {"the same text again", "a.py", big, Sent::nothing},
        {"and again", "a.py", big, Sent::nothing},
        {"another file's text", "b.py", big, Sent::whole},
        {"back to the first file", "a.py", big, Sent::whole},
        {"an edit", "a.py", edited, Sent::edit},
        {"the edited text again", "a.py", edited, Sent::nothing},
        {"a text that shares little with the last", "a.py", replaced, Sent::whole},
    };
    // The steps build on each other: what one sends is what the next is compared with. Only the
    // last file is remembered, so going to b.py and back makes a.py be sent whole again.
    // Reordering the table changes the expected results.
    for (const auto &step : steps) {
        auto reply = pool.send(launch(QStringLiteral("a")), request(step.file), step.text, kLimit);
        ASSERT_TRUE(reply) << step.what;
        const QJsonObject object = QJsonDocument::fromJson(*reply).object();
        // For an edit or an unchanged text the field must be absent or empty; both read as an
        // empty string.
        EXPECT_EQ(object[QStringLiteral("content")].toString(), step.sent == Sent::whole ? step.text : QString()) << step.what;
        EXPECT_EQ(object[QStringLiteral("contentUnchanged")].toBool(), step.sent == Sent::nothing) << step.what;
        const QJsonObject edit = object[QStringLiteral("contentEdit")].toObject();
        // Together with the two checks above, this makes sure that exactly one form was used.
        EXPECT_EQ(!edit.isEmpty(), step.sent == Sent::edit) << step.what;
        if (step.sent == Sent::edit) {
            EXPECT_EQ(edit[QStringLiteral("text")].toString(), QStringLiteral("y"));
            // One `y` is added to 200000 characters, so the edit starts at 200000. Its length is
            // that of the whole text afterwards, 200001, and not the number of characters
            // replaced.
            EXPECT_EQ(edit[QStringLiteral("start")].toInteger(), big.size());
            EXPECT_EQ(edit[QStringLiteral("length")].toInteger(), edited.size());
        }
    }
    // A text inside the request object is taken the same way.
    QJsonObject inside = request("a.py");
    // `replaced` is what the last step sent for a.py, so the server already has it.
    inside.insert(QStringLiteral("content"), replaced);
    EXPECT_TRUE(ask(launch(QStringLiteral("a")), inside)[QStringLiteral("contentUnchanged")].toBool());

    // A server started afresh mid-request has been sent nothing: the request
    // asked again carries its whole text.
    QJsonObject crashing = behaviour(QStringLiteral("crash-once"), {{QStringLiteral("projectPath"), QStringLiteral("/p")},
                                                                    {QStringLiteral("filePath"), QStringLiteral("a.py")},
                                                                    {QStringLiteral("marker"), dir.path() + QStringLiteral("/crashed")}});
    // Had the pool kept its memory of what the crashed server was sent, the second attempt would
    // say that the text is unchanged, to a server that never got it.
    auto again = pool.send(launch(QStringLiteral("a")), crashing, edited, kLimit);
    ASSERT_TRUE(again);
    EXPECT_EQ(QJsonDocument::fromJson(*again).object()[QStringLiteral("content")].toString(), edited);
    // The repeated request counts as given, so the new server is not sent the same text twice.
    auto after = pool.send(launch(QStringLiteral("a")), request("a.py"), edited, kLimit);
    ASSERT_TRUE(after);
    EXPECT_TRUE(QJsonDocument::fromJson(*after).object()[QStringLiteral("contentUnchanged")].toBool());
}

TEST_F(LanguageServerPoolTest, TextsLargerThanTheServerTakesAtOnceArriveWholeFromEveryThread)
{
    // The server runs first, so that each request below is written by the
    // thread that asks; each text is far more than the script's input takes
    // at once, so the rest is written later, behind or between the others.
    ASSERT_FALSE(ask(launch(QStringLiteral("a")), behaviour(QStringLiteral("echo"))).isEmpty());
    constexpr int callers = 4;
    std::vector<QString> texts;
    // Each text has its own letter and its own length, 2000000 to 2000003, so pieces mixed between
    // callers or lost would show.
    for (int i = 0; i < callers; ++i)
        texts.push_back(QString(2000000 + i, QChar(u'a' + i)));
    std::vector<QString> received(callers);
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i) {
        threads.emplace_back([&, i] {
            const QJsonObject request = behaviour(QStringLiteral("echo"), {{QStringLiteral("projectPath"), QStringLiteral("/p")},
                                                                           {QStringLiteral("filePath"), QStringLiteral("f%1.py").arg(i)}});
            // A failed request leaves the element empty, and the size check below reports it.
            if (auto reply = pool.send(launch(QStringLiteral("a")), request, texts[i], kLimit))
                received[i] = QJsonDocument::fromJson(*reply).object()[QStringLiteral("content")].toString();
        });
    }
    for (auto &thread : threads)
        thread.join();
    for (int i = 0; i < callers; ++i) {
        EXPECT_EQ(received[i].size(), texts[i].size()) << "caller " << i;
        // Compared inside EXPECT_TRUE so that a failure does not print two texts of two million
        // characters.
        EXPECT_TRUE(received[i] == texts[i]) << "caller " << i;
    }
    EXPECT_EQ(pool.serverProcessIds().size(), 1);
}

TEST_F(LanguageServerPoolTest, AnUnansweredRequestTimesOutAndItsServerIsEnded)
{
    // Starts the server beforehand, so that its pid is known and the short limit below does not
    // have to cover a start.
    const QJsonObject warm = ask(launch(QStringLiteral("a")), behaviour(QStringLiteral("echo")));
    const qint64 pid = warm[QStringLiteral("pid")].toInteger();
    ASSERT_TRUE(processAlive(pid));

    // A server that leaves a request unanswered is taken to be stuck and is ended with it, rather
    // than kept for later requests.
    EXPECT_TRUE(ask(launch(QStringLiteral("a")), behaviour(QStringLiteral("hang")), 300ms).isEmpty());
    EXPECT_EQ(lastFailure, QuelboLanguageServerFailure::timedOut);
    EXPECT_TRUE(eventually([&] { return !processAlive(pid); }));

    const QJsonObject after = ask(launch(QStringLiteral("a")), behaviour(QStringLiteral("echo")));
    EXPECT_NE(after[QStringLiteral("pid")], warm[QStringLiteral("pid")]);
    // The replacement has seen only this request.
    EXPECT_EQ(after[QStringLiteral("count")].toInt(), 1);

    // A request due after the one before it goes out without a word to the
    // servers' thread: the deadline set for the earlier one leads to it.
    ASSERT_FALSE(ask(launch(QStringLiteral("a")), behaviour(QStringLiteral("echo")), 200ms).isEmpty());
    std::mutex lock;
    std::optional<std::expected<QByteArray, QuelboLanguageServerFailure>> late;
    // The callback refers to `lock` and `late`, so it must have run before they go out of scope;
    // the shutdown below makes sure of that.
    pool.ask(launch(QStringLiteral("a")), behaviour(QStringLiteral("hang")), QString(), 600ms, [&](auto reply) {
        const std::lock_guard guard(lock);
        late = std::move(reply);
    });
    // The result is not checked here: if no timeout came, the shutdown answers with another
    // failure and the last check reports it.
    eventually([&] {
        const std::lock_guard guard(lock);
        return late.has_value();
    });
    pool.shutdown(); // answers it now if nothing did, while `late` is still there
    // Taken only after the shutdown, because a callback run by it needs the same lock.
    const std::lock_guard guard(lock);
    ASSERT_TRUE(late.has_value());
    ASSERT_FALSE(*late);
    EXPECT_EQ(late->error(), QuelboLanguageServerFailure::timedOut) << "the later request was never timed out";
}

TEST_F(LanguageServerPoolTest, AnIdleServerIsEnded)
{
    pool.setIdleLimit(200ms);
    const qint64 pid = ask(launch(QStringLiteral("a")), behaviour(QStringLiteral("echo")))[QStringLiteral("pid")].toInteger();
    ASSERT_GT(pid, 0);
    // Both are awaited, since leaving the pool's list and the end of the process need not happen
    // at the same moment.
    EXPECT_TRUE(eventually([&] { return pool.serverProcessIds().isEmpty() && !processAlive(pid); }));
}

TEST_F(LanguageServerPoolTest, AServerIsKeptWhileItsWindowIsInUseAndEndedOnceItHasNotBeenForTheIdleLimit)
{
    pool.setIdleLimit(200ms);
    // A fixed answer, so that a machine short of memory does not end the server early and fail the
    // test.
    pool.setMemoryPressureProbe([] { return false; });
    const QString project = dir.path() + QStringLiteral("/a");
    // The trailing slash is deliberate: the launch names the folder without it, and both must mean
    // the same project.
    pool.setProjectInUse(project + QStringLiteral("/"), true);
    const qint64 pid = ask(launch(QStringLiteral("a")), behaviour(QStringLiteral("echo")))[QStringLiteral("pid")].toInteger();
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(pool.serverProcessIds(), QList<qint64>{pid}) << "idle five times the limit, yet its window is in use";

    // Another project's window says nothing of this one.
    pool.setProjectInUse(dir.path() + QStringLiteral("/b"), false);
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(pool.serverProcessIds(), QList<qint64>{pid});

    // Read before the window is reported unused, so the measured span cannot come out shorter than
    // the real one.
    const auto unused = std::chrono::steady_clock::now();
    pool.setProjectInUse(project, false);
    EXPECT_TRUE(eventually([&] { return pool.serverProcessIds().isEmpty() && !processAlive(pid); }));
    // The limit is 200 ms; the 50 ms below it are slack for timers. Polling can only lengthen the
    // span, so it cannot break this check.
    EXPECT_GE(std::chrono::steady_clock::now() - unused, 150ms) << "ended before its window was unused for the limit";
}

// A project can also be reported in use for a limited time. Each report sets a new lapse, and the
// idle limit counts from the lapse, not from the last report.
TEST_F(LanguageServerPoolTest, AProjectSaidToBeInUseNowAndThenIsUnusedOnceItsWordLapses)
{
    pool.setIdleLimit(200ms);
    pool.setMemoryPressureProbe([] { return false; });
    const QString project = dir.path() + QStringLiteral("/a");
    pool.setProjectInUseFor(project, 600ms);
    const qint64 pid = ask(launch(QStringLiteral("a")), behaviour(QStringLiteral("echo")))[QStringLiteral("pid")].toInteger();
    ASSERT_GT(pid, 0);
    // Said again before it lapses: kept well past the idle limit.
    std::this_thread::sleep_for(400ms);
    pool.setProjectInUseFor(project, 600ms);
    const auto lastWord = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(400ms);
    // 400 ms after the second report its 600 ms still run, so the server must be there although it
    // has been idle for about four times the limit.
    EXPECT_EQ(pool.serverProcessIds(), QList<qint64>{pid});

    // Nothing more is said: unused from the lapse on, it goes the idle limit later.
    EXPECT_TRUE(eventually([&] { return pool.serverProcessIds().isEmpty() && !processAlive(pid); }));
    // The lapse after 600 ms and the idle limit of 200 ms make 800 ms from the last report; 750
    // leaves some slack.
    EXPECT_GE(std::chrono::steady_clock::now() - lastWord, 750ms) << "ended before its word lapsed and the limit passed";
}

TEST_F(LanguageServerPoolTest, UnderMemoryPressureAnIdleServerIsEndedThoughItsWindowIsInUse)
{
    pool.setIdleLimit(200ms);
    // Atomic because the pool may call the probe from its own thread while the test sets the flag.
    std::atomic<bool> pressure = false;
    pool.setMemoryPressureProbe([&] { return pressure.load(); });
    pool.setProjectInUse(dir.path() + QStringLiteral("/a"), true);
    const qint64 pid = ask(launch(QStringLiteral("a")), behaviour(QStringLiteral("echo")))[QStringLiteral("pid")].toInteger();
    ASSERT_GT(pid, 0);
    // Well past the idle limit without pressure: this shows that the window alone keeps the
    // server, so its end below is due to the pressure.
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(pool.serverProcessIds(), QList<qint64>{pid});
    pressure = true;
    EXPECT_TRUE(eventually([&] { return pool.serverProcessIds().isEmpty() && !processAlive(pid); }));
}

// A script can report that it is analysing while a request is open. The pool keeps this as the
// project's activity and tells its watchers of changes.
TEST_F(LanguageServerPoolTest, WhatTheScriptSaysOfItsAnalysisIsTheProjectsActivity)
{
    const QString project = dir.path() + QStringLiteral("/a");
    std::mutex lock;
    QStringList told;
    // The watcher may be called on another thread, so the list it fills is guarded by the lock.
    const int watch = pool.watchActivity([&](const QString &folder) {
        const std::lock_guard guard(lock);
        told.append(folder);
    });
    EXPECT_FALSE(pool.activity(project).analysingSince);
    std::optional<std::expected<QByteArray, QuelboLanguageServerFailure>> reply;
    std::mutex replyLock;
    // Taken before the request goes out, so the analysis cannot have begun earlier.
    const auto asked = std::chrono::steady_clock::now();
    pool.ask(launch(QStringLiteral("a")), behaviour(QStringLiteral("analyse"), {{QStringLiteral("seconds"), 0.6}}), QString(), kLimit,
             [&](auto answer) {
                 const std::lock_guard guard(replyLock);
                 reply = std::move(answer);
             });
    ASSERT_TRUE(eventually([&] { return pool.activity(project).analysingSince.has_value(); }));
    // Asked with a trailing slash, which must find the same project.
    const QuelboLanguageServerActivity analysing = pool.activity(project + QStringLiteral("/"));
    EXPECT_TRUE(analysing.running);
    EXPECT_GE(*analysing.analysingSince, asked);
    EXPECT_FALSE(pool.activity(dir.path() + QStringLiteral("/b")).analysingSince) << "another project analyses nothing";
    ASSERT_TRUE(eventually([&] { return !pool.activity(project).analysingSince.has_value(); }));
    {
        const std::lock_guard guard(replyLock);
        ASSERT_TRUE(reply && *reply) << "the progress lines are no reply; the reply still arrives";
    }
    {
        const std::lock_guard guard(lock);
        // At least the start and the end of the analysis were told.
        ASSERT_GE(told.size(), 2);
        // Watchers get the cleaned path, so they have to compare with that form.
        EXPECT_EQ(told.first(), QDir::cleanPath(project));
    }

    // A server that ends while it analyses analyses no more.
    pool.ask(launch(QStringLiteral("a")), behaviour(QStringLiteral("analyse"), {{QStringLiteral("seconds"), 30}}), QString(), kLimit,
             [](auto) {});
    ASSERT_TRUE(eventually([&] { return pool.activity(project).analysingSince.has_value(); }));
    pool.closeProject(project);
    // Equal to a default activity: neither running nor analysing, although the 30 second analysis
    // was cut short.
    EXPECT_EQ(pool.activity(project), QuelboLanguageServerActivity());
    // The watcher refers to `lock` and `told`, so it is removed before they go out of scope.
    pool.stopWatchingActivity(watch);
}

TEST_F(LanguageServerPoolTest, ClosingAProjectEndsOnlyItsServersAndItsOpenRequests)
{
    const qint64 b = ask(launch(QStringLiteral("b")), behaviour(QStringLiteral("echo")))[QStringLiteral("pid")].toInteger();
    std::optional<QuelboLanguageServerFailure> hung;
    // `send` blocks, so the request that hangs needs a thread of its own while this one closes the
    // project.
    std::thread waiting([&] {
        auto reply = pool.send(launch(QStringLiteral("a")), behaviour(QStringLiteral("hang")), kLimit);
        if (!reply)
            hung = reply.error();
    });
    // Closing before the server for a is up could miss the request this test is about.
    ASSERT_TRUE(eventually([&] { return pool.serverProcessIds().size() == 2; }));
    pool.closeProject(dir.path() + QStringLiteral("/a/"));
    waiting.join();
    // `hung` is read only after the join, so it needs no lock. The 30 second limit is far off, so
    // the failure comes from the closing and not from a timeout.
    EXPECT_EQ(hung, QuelboLanguageServerFailure::closed);
    EXPECT_EQ(pool.serverProcessIds(), QList<qint64>{b});
}

TEST_F(LanguageServerPoolTest, AServerThatCannotStartAndAShutDownPoolAnswerAtOnce)
{
    QuelboLanguageServerLaunch missing = launch(QStringLiteral("a"));
    // Nothing exists at this path, so the process cannot be started at all.
    missing.nodePath = dir.path() + QStringLiteral("/no-node");
    EXPECT_TRUE(ask(missing, behaviour(QStringLiteral("echo"))).isEmpty());
    EXPECT_EQ(lastFailure, QuelboLanguageServerFailure::cannotStart);

    const qint64 pid = ask(launch(QStringLiteral("a")), behaviour(QStringLiteral("echo")))[QStringLiteral("pid")].toInteger();
    pool.shutdown();
    // Checked without polling: when shutdown returns, the servers have already ended.
    EXPECT_FALSE(processAlive(pid));
    EXPECT_TRUE(ask(launch(QStringLiteral("a")), behaviour(QStringLiteral("echo"))).isEmpty());
    EXPECT_EQ(lastFailure, QuelboLanguageServerFailure::closed);
}

// Asking without waiting: each answer comes once, from the pool's thread, to
// its own caller; a shut-down pool answers before ask returns.
TEST_F(LanguageServerPoolTest, AnAskedRequestIsAnsweredOnceOnThePoolsThread)
{
    struct Answered {
        QJsonObject reply;
        std::thread::id thread;
        // Counts the calls, so that a second answer to the same request is noticed.
        int times = 0;
    };
    std::mutex lock;
    std::vector<Answered> answered(3);
    for (int i = 0; i < 3; ++i) {
        // The waits are 0.15, 0.10 and 0.05 s, so the callbacks tend to come in the reverse order
        // and have to be matched by tag.
        const QJsonObject request = behaviour(QStringLiteral("wait"), {{QStringLiteral("tag"), i}, {QStringLiteral("seconds"), 0.05 * (3 - i)}});
        pool.ask(launch(QStringLiteral("a")), request, QStringLiteral("x = %1\n").arg(i), kLimit, [&, i](auto reply) {
            const std::lock_guard guard(lock);
            if (reply)
                answered[i].reply = QJsonDocument::fromJson(*reply).object();
            answered[i].thread = std::this_thread::get_id();
            ++answered[i].times;
        });
    }
    ASSERT_TRUE(eventually([&] {
        const std::lock_guard guard(lock);
        return std::all_of(answered.begin(), answered.end(), [](const Answered &a) { return a.times > 0; });
    }));
    // Held until the test ends, so also during the shutdown. That cannot block, because the three
    // callbacks which take it have already run and the last one does not use it.
    const std::lock_guard guard(lock);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(answered[i].reply[QStringLiteral("tag")].toInt(-1), i);
        EXPECT_EQ(answered[i].times, 1);
        EXPECT_NE(answered[i].thread, std::this_thread::get_id());
    }

    pool.shutdown();
    std::optional<QuelboLanguageServerFailure> failure;
    pool.ask(launch(QStringLiteral("a")), behaviour(QStringLiteral("echo")), QString(), kLimit, [&](auto reply) {
        failure = reply ? std::nullopt : std::optional(reply.error());
    });
    // Read at once, without lock or wait, because a shut-down pool calls back before `ask`
    // returns.
    EXPECT_EQ(failure, QuelboLanguageServerFailure::closed);
}

// Preparing starts a server before there is any request, so the first one need not wait for the
// start.
TEST_F(LanguageServerPoolTest, APreparedServerIsTheOneThatAnswers)
{
    pool.prepare(launch(QStringLiteral("a")), QJsonObject());
    ASSERT_TRUE(eventually([&] { return pool.serverProcessIds().size() == 1; }));
    const qint64 prepared = pool.serverProcessIds().first();
    // The same pid shows that the request used the waiting server and did not start a second one.
    EXPECT_EQ(ask(launch(QStringLiteral("a")), behaviour(QStringLiteral("echo")))[QStringLiteral("pid")].toInteger(), prepared);
}

// Whether a script can stay running and serve many requests is read from a marker comment in its
// text; without that, it handles a single request per run.
TEST(LanguageServerScript, OnlyAScriptThatDeclaresTheServingModeServes)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        QByteArray text;
        bool serves;
    } cases[] = {
        {"declared", "'use strict';\n// quelbo-language-server-protocol: 1\n", true},
        {"single requests only", "'use strict';\nmain();\n", false},
        {"empty", "", false},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
        // Closed first, so that the buffered text is in the file when it is read.
        file.close();
        EXPECT_EQ(QuelboLanguageServerPool::scriptServes(path), c.serves) << c.name;
    }
    // A script that is not there counts as one that does not serve, not as an error.
    EXPECT_FALSE(QuelboLanguageServerPool::scriptServes(dir.filePath(QStringLiteral("missing"))));
    // A script replaced by another is read again, and one removed serves no more.
    const QString replaced = dir.filePath(QStringLiteral("declared"));
    // The same path answered true above, so an answer remembered by path alone would be wrong from
    // here on.
    QFile file(replaced);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("'use strict';\nmain(); // one request a run\n");
    file.close();
    EXPECT_FALSE(QuelboLanguageServerPool::scriptServes(replaced));
    ASSERT_TRUE(QFile::remove(replaced));
    EXPECT_FALSE(QuelboLanguageServerPool::scriptServes(replaced));
    // The script that ships with the program must carry the marker; losing it in an edit would
    // fail here.
    EXPECT_TRUE(QuelboLanguageServerPool::scriptServes(
        QStringLiteral(QUELBO_SOURCE_DIR "/apps/quelbo/resources/IDE-Toolchain/lsp-request.js")));
}

} // namespace
