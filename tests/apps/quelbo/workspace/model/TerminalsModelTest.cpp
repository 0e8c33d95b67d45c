/*
 * Checks what the window remembers of its terminals: a state for each results surface with
 * transcript, session and flags, and the code that cuts transcripts and closes sessions. Readers
 * ask the model directly, while changes to a state go through driverState, which asks for a
 * DriverKey. Changes to a transcript raise the model's revision, which revisionChanged announces.
 * Transcript cutting and the mode state are also tested without a model, and the session closing
 * tests talk to a fake Helper.
 */
#include "TerminalsTestDriver.h"

#include "apps/quelbo/workspace/model/QuelboTerminalsModel.h"
#include "apps/quelbo/workspace/model/QuelboTranscript.h"

#include "tests/apps/quelbo/helper_client/FakeHelperClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A model of the terminal states; no session is opened, so its client is
// never asked.
class TerminalsModelTest : public ::testing::Test {
protected:
    // The order of these members matters: the client is made from the fake and the model refers to
    // the client, so they are built in this order and destroyed in reverse.
    FakeHelper fake;
    std::unique_ptr<QuelboHelperClient> client = makeFakeHelperClient(fake);
    QuelboTerminalsModel terminals{*client};
    const QuelboTerminalsModel::DriverKey key = QuelboTerminalsTestDriver::key();
};

TEST_F(TerminalsModelTest, ReadersCreateNoStateAndEmptyTextChangesNothing)
{
    QSignalSpy revisions(&terminals, &QuelboTerminalsModel::revisionChanged);
    // A surface without a state still answers, with defaults, and asking must not create one.
    EXPECT_EQ(terminals.output(QuelboResultsSurface::console), "");
    EXPECT_FALSE(terminals.isRunning(QuelboResultsSurface::console));
    EXPECT_FALSE(terminals.session(QuelboResultsSurface::console).has_value());
    EXPECT_EQ(terminals.state(QuelboResultsSurface::console).variablesStatus,
              "Run a Python file in this console to inspect its globals.");
    // Empty text neither creates the state nor raises the revision, so nobody who watches the
    // signal is woken for nothing.
    terminals.appendOutput("", QuelboResultsSurface::console);
    EXPECT_FALSE(terminals.contains(QuelboResultsSurface::console));
    EXPECT_EQ(revisions.count(), 0);

    // This is the call that creates the state. Asked again it returns the same one, and the
    // readers look at that very object, so what a driver writes is seen at once.
    const auto state = terminals.driverState(QuelboResultsSurface::console, key);
    EXPECT_TRUE(terminals.contains(QuelboResultsSurface::console));
    EXPECT_EQ(state->variablesStatus, "Run a Python file in this console to inspect its globals.");
    EXPECT_EQ(terminals.driverState(QuelboResultsSurface::console, key), state);
    EXPECT_EQ(&terminals.state(QuelboResultsSurface::console), state.get());
    EXPECT_NE(terminals.driverState(QuelboResultsSurface::terminal, key), state);

    terminals.appendOutput("$ ls\n", QuelboResultsSurface::terminal);
    EXPECT_EQ(terminals.output(QuelboResultsSurface::terminal), "$ ls\n");
    // Two states were created above, but only the text that was added counts as a change; the
    // signal carries the new revision.
    EXPECT_EQ(revisions.count(), 1);
    EXPECT_EQ(revisions.first().first().toLongLong(), terminals.revision());
}

TEST_F(TerminalsModelTest, ClearingATranscriptKeepsTheSessionAndIsAnnounced)
{
    const auto state = terminals.driverState(QuelboResultsSurface::debug, key);
    // Session and running flag are written straight into the state, as if a debug shell were open,
    // without starting one.
    state->session = QuelboHelperWire::TerminalSession{"pdb", "/bin/sh", "/"};
    state->isRunning = true;
    terminals.appendOutput("(Pdb) ", QuelboResultsSurface::debug);
    const qint64 before = terminals.revision();
    terminals.clearOutput(QuelboResultsSurface::debug);
    EXPECT_EQ(terminals.output(QuelboResultsSurface::debug), "");
    // The revision goes up and is not reset, so a reader that remembers the old number notices
    // that the text is gone.
    EXPECT_GT(terminals.revision(), before);
    EXPECT_EQ(terminals.session(QuelboResultsSurface::debug)->id, "pdb");
    EXPECT_TRUE(terminals.isRunning(QuelboResultsSurface::debug));
}

TEST_F(TerminalsModelTest, TranscriptIsCutPastHalfAMebibyteOfUtf8)
{
    const auto surface = QuelboResultsSurface::terminal;
    // Each "a" is one byte in UTF-8, so here the number of characters equals the number of bytes
    // and hits the limit exactly.
    const QString exact(QuelboTranscript::byteLimit, u'a');
    terminals.appendOutput(exact, surface);
    EXPECT_EQ(terminals.output(surface).size(), QuelboTranscript::byteLimit); // kept whole

    // One byte too many cuts down to keptCharacters, 393,216, and not just back to the limit. The
    // text goes from the front: the newest "b" is still at the end.
    terminals.appendOutput("b", surface);
    const QString cut = terminals.output(surface);
    EXPECT_EQ(cut.size(), QuelboTranscript::keptCharacters);
    EXPECT_TRUE(cut.endsWith("ab"));
}

TEST(TerminalTranscriptTest, CutKeepsWholeCharactersNotBytes)
{
    // "é" written as e + combining acute is one character of two UTF-16 units
    // and three UTF-8 bytes; "😀" is one character of four bytes.
    const QString decomposed = QString("e") + QChar(0x0301);
    const QString emoji = QString::fromUtf8("😀");
    QString text;
    for (int i = 0; i < 300000; ++i)
        text += decomposed + emoji; // 7 bytes, 2 characters each round
    QString transcript;
    QuelboTranscript::appendCapped(transcript, text);
    // The limit that sets off the cut is in bytes, but what stays is counted in characters. Here
    // 393,216 characters are 196,608 rounds of 7 bytes, or 1,376,256 bytes.
    EXPECT_GT(QuelboTranscript::utf8Length(transcript), QuelboTranscript::keptCharacters);
    // A cut inside a character would leave the bare accent or the second half of the emoji's
    // surrogate pair at the front. Each round has two characters in four UTF-16 units, which
    // explains the size below.
    EXPECT_TRUE(transcript.startsWith(decomposed) || transcript.startsWith(emoji));
    // Counted back from the end: 393,216 characters, none split.
    EXPECT_EQ(transcript.size(), QuelboTranscript::keptCharacters / 2 * 4);
}

TEST(TerminalTranscriptTest, Utf8LengthMatchesTheEncoder)
{
    // The samples cover one to four bytes a character: "naïve" gives 6, and the three Japanese
    // characters with the emoji give 9 + 4 = 13. The last has a surrogate without its partner,
    // where the count must agree with what the encoder writes for it.
    const QString samples[] = {"", "plain", QString::fromUtf8("naïve"), QString::fromUtf8("日本語😀"),
                               QString(QChar(0xD800)) + "x"};
    for (const QString &sample : samples)
        EXPECT_EQ(QuelboTranscript::utf8Length(sample), sample.toUtf8().size()) << sample.toStdString();
}

TEST(TerminalModeStateTest, ConsoleResetKeepsTranscriptSessionAndStatus)
{
    QuelboTerminalModeState state;
    state.session = QuelboHelperWire::TerminalSession{"s1", "/bin/bash", "/p"};
    state.output = "transcript";
    state.variablesStatus = "3 globals";
    state.parserTail = "__QUELBO";
    // Every flag is set, so one that the reset forgets shows up below.
    state.shellReady = state.lineEditorReady = state.bootstrapReady = state.executionRunning = true;
    state.suppressesCommandEcho = true;
    state.variables = {{"x", "int", "1", std::nullopt, std::nullopt}};
    state.loadedFileURL = QUrl::fromLocalFile("/p/a.py");
    state.pendingFileURL = QUrl::fromLocalFile("/p/b.py");
    state.debugParserTail = "(Pdb";
    state.resetConsoleSession();

    // The shell itself goes on, so its session and transcript stay, and so does the debugger's
    // unread tail, which is not the console's.
    EXPECT_EQ(state.session->id, "s1");
    EXPECT_EQ(state.output, "transcript");
    EXPECT_EQ(state.variablesStatus, "3 globals");
    EXPECT_EQ(state.debugParserTail, "(Pdb");
    // What was learnt from the old console is void: half-read output, readiness, variables and the
    // files loaded or about to be.
    EXPECT_TRUE(state.parserTail.isEmpty());
    EXPECT_FALSE(state.shellReady || state.lineEditorReady || state.bootstrapReady || state.executionRunning
                 || state.suppressesCommandEcho);
    EXPECT_TRUE(state.variables.isEmpty());
    EXPECT_FALSE(state.loadedFileURL || state.pendingFileURL);
}

TEST(TerminalModeStateTest, CancelTasksCancelsAndClearsEveryHandle)
{
    QuelboTerminalModeState state;
    state.cancelTasks(); // nothing to do on a new state

    QPromise<void> read;
    QPromise<void> resize;
    // Future and promise share one state, so cancelling through the handle can be seen on the
    // promise.
    state.readTask = read.future();
    state.resizeTask = resize.future();
    read.start();
    resize.start();
    state.cancelTasks();
    EXPECT_TRUE(read.isCanceled());
    EXPECT_TRUE(resize.isCanceled());
    // The handles are emptied as well as cancelled; startTask and writeTask were never set and
    // must be no obstacle.
    EXPECT_FALSE(state.readTask || state.resizeTask || state.startTask || state.writeTask);
}

TEST(TerminalSessionClosingTest, LeftoverSessionsAreClosedOneByOneDespiteFailures)
{
    FakeHelper fake;
    ASSERT_TRUE(fake.start());
    auto client = makeFakeHelperClient(fake);
    // Only "first" gets an error, so the request for "second" proves that a failure does not end
    // the round.
    fake.route("POST", "/v1/terminal/close", [](const FakeHelper::Request &request) {
        const QString id = QJsonDocument::fromJson(request.body).object().value("sessionID").toString();
        if (id == "first")
            return FakeHelper::Response{500, R"({"ok":false,"stderr":"gone"})"};
        return FakeHelper::Response{200, R"({"ok":true})"};
    });

    QFuture<void> closing = QuelboTerminalsModel::closeLeftoverSessions({"first", "second"}, *client);
    closing.waitForFinished();
    QStringList closed;
    for (const FakeHelper::Request &request : fake.requests()) {
        EXPECT_EQ(request.path, "/v1/terminal/close");
        closed.append(QJsonDocument::fromJson(request.body).object().value("sessionID").toString());
    }
    // Sorted, so the test does not depend on which session is asked about first. A session left
    // out or asked about twice would still show.
    closed.sort();
    EXPECT_EQ(closed, (QStringList{"first", "second"}));
}

TEST(TerminalSessionClosingTest, ClosingEndsWhenTheHelperIsNotRunning)
{
    FakeHelper fake;
    ASSERT_TRUE(fake.start());
    auto client = makeFakeHelperClient(fake);
    // Killed after the client was made, so the client knows a Helper that no longer answers.
    // Closing must still come to an end, and an exception kept in the future would come out of
    // waitForFinished.
    fake.kill();
    QFuture<void> closing = QuelboTerminalsModel::closeLeftoverSessions({"a", "b", "c"}, *client);
    closing.waitForFinished();
    EXPECT_TRUE(closing.isFinished());
}

} // namespace
