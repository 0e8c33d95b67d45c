/*
 * Drives one QuelboActiveEditor with in-memory web and native coordinators and checks which of
 * them each request reaches. A test attaches a fake, sets the engine, calls the bridge, then reads
 * the fake's recorded calls or the returned result. The fakes answer at once with finished
 * futures, but commands and remembered reveals go out from the event loop, so those tests must
 * spin it before they look.
 */
#include "FakeEditorCoordinators.h"

#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

TEST(EditorBridge, NeverFallsBackToTheOtherEngine)
{
    QuelboActiveEditor bridge;
    FakeWebCoordinator web;
    web.content = QStringLiteral("page text");
    bridge.attach(&web);
    // The web fake stays attached, yet with the native engine chosen its text must not be
    // returned: a save would otherwise write the content of the wrong editor.
    bridge.activeEngine = QuelboEditorEngine::native;
    auto text = bridge.currentText().result();
    // An assert rather than an expect, because reading error() of a result that holds a value is
    // undefined behaviour.
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().bridgeError, QuelboEditorError::BridgeError::editorUnavailable);
    EXPECT_EQ(text.error().description, QStringLiteral("The active editor is not ready. No file was saved."));

    // Switching back needs no second attach, so the failed request left the web coordinator in
    // place.
    bridge.activeEngine = QuelboEditorEngine::ace;
    EXPECT_EQ(bridge.currentText().result().value(), QStringLiteral("page text"));
}

TEST(EditorBridge, NativeTextViewGoneIsUnavailable)
{
    QuelboActiveEditor bridge;
    bridge.activeEngine = QuelboEditorEngine::native;
    FakeNativeCoordinator native;
    native.content = QStringLiteral("abc");
    bridge.attach(&native);
    EXPECT_EQ(bridge.currentText().result().value(), QStringLiteral("abc"));
    // The coordinator is still attached here; just its text view is gone. The bridge has to ask
    // hasTextView as well, since the fake's text() would still hand out "abc".
    native.textViewAlive = false;
    EXPECT_FALSE(bridge.currentText().result());
    EXPECT_FALSE(bridge.replaceContentUndoable(QStringLiteral("x")).result());
}

TEST(EditorBridge, DetachOnlyClearsItself)
{
    QuelboActiveEditor bridge;
    FakeWebCoordinator first, second;
    bridge.attach(&first);
    bridge.attach(&second);
    // A replaced editor may detach after its successor has attached. The late detach names the
    // first coordinator and must leave the second one in charge.
    bridge.detach(&first);
    EXPECT_EQ(bridge.coordinator(), &second);
    {
        FakeWebCoordinator gone;
        bridge.attach(&gone);
    }
    // The bridge holds coordinators weakly.
    EXPECT_EQ(bridge.coordinator(), nullptr);
}

TEST(EditorBridge, WebCommandsAreEscapedAndSentLater)
{
    // The command ends up inside a single-quoted script string, so a bare quote in it would end
    // that string early.
    EXPECT_EQ(QuelboActiveEditor::commandScript(QStringLiteral("it's")), QStringLiteral("main.run_commandx('it\\'s')"));
    // The input is a, backslash, quote, b. The backslash is doubled and the quote gets one of its
    // own, three backslashes in all. Escaping quotes first and backslashes afterwards would give
    // four, and the quote would close the string.
    EXPECT_EQ(QuelboActiveEditor::commandScript(QStringLiteral("a\\'b")), QStringLiteral("main.run_commandx('a\\\\\\'b')"));

    QuelboActiveEditor bridge;
    FakeWebCoordinator web;
    bridge.attach(&web);
    bridge.performCommand(QStringLiteral("togglecomment"));
    // Nothing has been sent when performCommand returns. The next line runs the event loop until
    // the script arrives or the wait times out.
    EXPECT_TRUE(web.scripts.isEmpty());
    QTRY_COMPARE(web.scripts, QStringList{QStringLiteral("main.run_commandx('togglecomment')")});
}

TEST(EditorBridge, ReloadFromDiskDropsAnswersInFlight)
{
    QuelboActiveEditor bridge;
    bridge.activeEngine = QuelboEditorEngine::native;
    FakeNativeCoordinator native;
    bridge.attach(&native);
    bridge.reloadDocumentFromDisk();
    // Each counter moves from 0 to 1, so an answer that was requested under the old number can be
    // told from a current one.
    EXPECT_EQ(native.completionGeneration, 1);
    EXPECT_EQ(native.languageFeatureGeneration, 1);
    // The list is compared in order: the view state has to be saved before loading replaces the
    // text it belongs to.
    EXPECT_EQ(native.calls, (QStringList{QStringLiteral("saveViewState"), QStringLiteral("loadDocument")}));

    bridge.activeEngine = QuelboEditorEngine::ace;
    FakeWebCoordinator web;
    // Set beforehand so that the reload can be seen to clear it; an empty value would pass the
    // check below without any work.
    web.loadedURL = QUrl::fromLocalFile(QStringLiteral("/p/a.py"));
    bridge.attach(&web);
    bridge.reloadDocumentFromDisk();
    EXPECT_EQ(web.contentChangeGeneration, 1);
    EXPECT_FALSE(web.loadedURL);
    EXPECT_EQ(web.calls, QStringList{QStringLiteral("isRequestedDocumentLoaded")});
}

TEST(EditorBridge, MovesReachOnlyTheNativeEditor)
{
    QuelboActiveEditor bridge;
    FakeNativeCoordinator native;
    bridge.attach(&native);
    // The engine is left at its default here, and the attached native editor hears nothing of the
    // move.
    bridge.documentDidMove(QUrl::fromLocalFile(QStringLiteral("/p/x/../a.py")), QUrl::fromLocalFile(QStringLiteral("/p/b.py")));
    EXPECT_TRUE(native.calls.isEmpty());
    bridge.activeEngine = QuelboEditorEngine::native;
    bridge.documentDidMove(QUrl::fromLocalFile(QStringLiteral("/p/x/../a.py")), QUrl::fromLocalFile(QStringLiteral("/p/b.py")));
    // The fake prints the paths it receives, so "/p/x/../a.py" was already reduced to "/p/a.py"
    // before the call reached it.
    EXPECT_EQ(native.calls, QStringList{QStringLiteral("move /p/a.py -> /p/b.py")});
}

TEST(EditorBridge, AnEngineSwitchPutsTheCaretBackInTheNewEditorOnceItIsBuilt)
{
    QuelboActiveEditor bridge;
    FakeWebCoordinator web;
    bridge.attach(&web);
    // The switch: the engine changes first, the new editor is built afterwards.
    bridge.activeEngine = QuelboEditorEngine::native;
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/p/main.py"));
    bridge.revealWhenAttached(file, 7, 3);
    // Gives a wrongly queued reveal the chance to reach the web editor before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(web.calls.isEmpty()) << "the editor of the engine left gets nothing";

    FakeNativeCoordinator native;
    bridge.attach(&native);
    EXPECT_TRUE(native.calls.isEmpty()) << "not while the editor is still being built";
    QCoreApplication::processEvents();
    EXPECT_EQ(native.calls, QStringList{QStringLiteral("reveal main.py:7:3")});

    // Once shown, the place is forgotten: a later editor starts where it likes.
    FakeNativeCoordinator next;
    bridge.attach(&next);
    QCoreApplication::processEvents();
    EXPECT_TRUE(next.calls.isEmpty());
}

// With the web engine, a document in the plain mode is edited in the native
// editor: saves, edits, commands and reveals of that document go there, and
// every other document stays with the page.
TEST(EditorBridge, APlainDocumentGoesToTheNativeEditorWhateverTheWindowsEngine)
{
    QuelboActiveEditor bridge;
    FakeWebCoordinator web;
    web.content = QStringLiteral("page text");
    FakeNativeCoordinator native;
    native.content = QStringLiteral("native text");
    bridge.attach(&web);
    bridge.attach(&native);
    bool plain = false;
    // Captures the flag by reference, so the loop below changes the answer by assigning to plain,
    // without installing a new function.
    bridge.selectedDocumentIsPlain = [&plain] { return plain; };

    struct Case {
        QuelboEditorEngine window;
        bool plain;
        QuelboEditorEngine shown;
    };
    // All four combinations of window engine and plain flag. The flag makes a difference with the
    // ace engine alone; a native window shows the native editor either way.
    const Case cases[] = {
        {QuelboEditorEngine::ace, false, QuelboEditorEngine::ace},
        {QuelboEditorEngine::ace, true, QuelboEditorEngine::native},
        {QuelboEditorEngine::native, true, QuelboEditorEngine::native},
        {QuelboEditorEngine::native, false, QuelboEditorEngine::native},
    };
    for (const Case &c : cases) {
        bridge.activeEngine = c.window;
        plain = c.plain;
        const bool toNative = c.shown == QuelboEditorEngine::native;
        EXPECT_EQ(bridge.shownEngine(), c.shown) << int(c.window) << c.plain;
        EXPECT_EQ(bridge.currentText().result().value(), toNative ? QStringLiteral("native text") : QStringLiteral("page text"));
        // Cleared after currentText, because the web fake records that request too and would then
        // hold two calls where one reveal is expected.
        native.calls.clear();
        web.calls.clear();
        bridge.reveal(QUrl::fromLocalFile(QStringLiteral("/p/data.json")), 4, 2);
        EXPECT_EQ(native.calls.size(), toNative ? 1 : 0) << int(c.window) << c.plain;
        EXPECT_EQ(web.calls.size(), toNative ? 0 : 1) << int(c.window) << c.plain;
    }
    EXPECT_EQ(bridge.activeEngine, QuelboEditorEngine::native) << "the window's engine is not changed by the routing";
}
