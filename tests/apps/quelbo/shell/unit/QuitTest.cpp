// Closing a project window and quitting with unsaved edits, through the real
// delegate, window manager, project windows, web and native editors and
// files on disk: the edits are saved, discarded or kept open as the user
// answers, never dropped silently.
#include "ShellFixture.h"
#include "tests/support/OfflineHelperClient.h"

#include "apps/quelbo/workspace/viewkit/QuelboEditorEngineManager.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorView.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorWidget.h"
#include "apps/quelbo/editor/web/QuelboACEEditorCoordinator.h"
#include "apps/quelbo/editor/web/QuelboACEWebView.h"
#include "apps/quelbo/editor/web/QuelboACEKeyRoutingWebView.h"
#include "apps/quelbo/foundation/web/QuelboPageScripts.h"
#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/shell/QuelboApplicationController.h"
#include "apps/quelbo/shell/ProjectWindowManager.h"
#include "apps/quelbo/shell/QuelboWindowRouter.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/workspace/model/QuelboRecoveryCopyStore.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/window/QuelboEditorCard.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceView.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceCentreArea.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceConfirmations.h"
#include "libs/platform/QuelboResources.h"
#include "support/TestProcesses.h"

#include <QApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <signal.h>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

using Alert = QuelboWorkspaceConfirmations::Alert;

const QByteArray original = "print('on disk')\n";
const QString typed = QStringLiteral("print('typed')\n");

class QuitTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        QuelboAppFolders::aceFolderURL = QUrl::fromLocalFile(QuelboResources::path(QStringLiteral("ace")));
        ASSERT_TRUE(QFileInfo::exists(QuelboResources::path(QStringLiteral("ace/index.html"))));
        savedSettings = QuelboEditorSettingsStore::shared().settings();
        QuelboWindowRouter::shared().launcherWindow = nullptr;
    }
    void TearDown() override
    {
        manager.reset();
        delegate.reset();
        QuelboWindowRouter::shared() = QuelboWindowRouter();
        QuelboEditorSettingsStore::shared().setSettings(savedSettings);
        ShellTest::TearDown();
    }
    void setAutoSave(bool on)
    {
        QuelboEditorSettings settings = QuelboEditorSettingsStore::shared().settings();
        settings.autoSave = on;
        QuelboEditorSettingsStore::shared().setSettings(settings);
    }
    void start()
    {
        QuelboApplicationServices services;
        services.helperClient = &offlineHelperClient();
        services.recentProjects = recent.get();
        services.activateProject = [](const QString &) -> std::expected<void, QString> { return {}; };
        services.endEventLoop = [this] { ++quits; };
        delegate = std::make_unique<QuelboApplicationController>(services);
        manager = std::make_unique<ProjectWindowManager>(*delegate);
        manager->install(true);
    }
    // A project whose main.py shows in its window's editor, loaded.
    QuelboProjectWindow *openProject(const QString &name)
    {
        const QString folder = makeFolder(name);
        writeFile(folder + "/main.py", original);
        delegate->openProject(folder);
        QuelboProjectWindow *window = manager->projectWindow(folder);
        if (!window)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitFor([window] { return workspaceParts(window->model()).editorTabs.selectedFileURL().has_value(); }, 10000));
        return window;
    }
    static QuelboACEWebView *webEditor(QuelboProjectWindow &window)
    {
        auto *card = window.workspaceView()->centreArea()->editorCard();
        const auto editor = [card] { return qobject_cast<QuelboACEWebView *>(card->contentWidget()); };
        if (!QTest::qWaitFor([&] { return editor() && editor()->coordinator()->documentLoaded(); }, 60000)) {
            ADD_FAILURE() << "the web editor loaded no document: " << pageState(editor()).toStdString();
            return nullptr;
        }
        return editor();
    }
    // Where the editor page stands, for a failure to say.
    static QString pageState(QuelboACEWebView *editor)
    {
        if (!editor)
            return QStringLiteral("no web editor in the card");
        QObject *page = nullptr;
        for (QObject *child : editor->findChildren<QObject *>())
            if (child->inherits("QWebEnginePage"))
                page = child;
        if (!page)
            return QStringLiteral("no page");
        auto asked = runPageScript(editor->webView(), QStringLiteral(
            "(typeof qt === 'undefined' ? 'no qt' : qt.webChannelTransport ? 'transport' : 'no transport') + ', main ' + (typeof main)"));
        QTest::qWaitFor([&] { return asked.isFinished(); }, 10000);
        const QString script = asked.isFinished() && asked.result() && *asked.result() ? (*asked.result())->toString()
                                                                                      : QStringLiteral("no answer");
        return QStringLiteral("url %1 (asked %2, loading %3), renderer %4, document ready %5, page says: ").arg(
                   page->property("url").toUrl().toString(), page->property("requestedUrl").toUrl().toString(),
                   page->property("loading").toString(), QString::number(page->property("renderProcessPid").toLongLong()),
                   editor->coordinator()->documentReady ? QStringLiteral("yes") : QStringLiteral("no"))
               + script;
    }
    // Types into the page; waits for the window to hear of it only when asked.
    static void typeInPage(QuelboProjectWindow &window, const QString &text, bool waitForReport = true)
    {
        QuelboACEWebView *editor = webEditor(window);
        ASSERT_TRUE(editor);
        QString escaped = text;
        escaped.replace(QStringLiteral("\\"), QStringLiteral("\\\\")).replace(QStringLiteral("'"), QStringLiteral("\\'"));
        escaped.replace(QStringLiteral("\n"), QStringLiteral("\\n"));
        auto done = editor->coordinator()->evaluate(QStringLiteral("ace.edit('editor').setValue('%1', 1)").arg(escaped));
        QTRY_VERIFY_WITH_TIMEOUT(done.isFinished(), 30000);
        if (waitForReport) {
            QTRY_VERIFY_WITH_TIMEOUT(workspaceParts(window.model()).documentState.isDirty(), 10000);
        }
    }
    static QuelboWorkspaceConfirmations &confirmations(QuelboProjectWindow &window)
    {
        return *window.workspaceView()->confirmations();
    }
    static QString mainFile(QuelboProjectWindow &window) { return window.model().projectURL().toLocalFile() + "/main.py"; }

    // Two project windows, A and B, each with an unsaved edit of its main.py.
    struct EditedWindows {
        QPointer<QuelboProjectWindow> a, b;
        QString fileA, fileB;
    };
    EditedWindows openTwoEditedWindows()
    {
        setAutoSave(false);
        start();
        EditedWindows windows{openProject("A"), openProject("B"), {}, {}};
        if (!windows.a || !windows.b)
            return windows;
        windows.fileA = mainFile(*windows.a);
        windows.fileB = mainFile(*windows.b);
        typeInPage(*windows.a, QStringLiteral("a = 1\n"));
        typeInPage(*windows.b, QStringLiteral("b = 2\n"));
        // Nothing typed: the windows would close at the quit the tests ask for.
        if (HasFatalFailure())
            return {};
        return windows;
    }

    QuelboEditorSettings savedSettings;
    std::unique_ptr<QuelboApplicationController> delegate;
    std::unique_ptr<ProjectWindowManager> manager;
    int quits = 0;
};

// ---- the user's answers, closing a window and quitting ----------------------------------

enum class Way { closeWindow, quit };

struct AnswerCase {
    const char *name;
    bool autoSave;
    const char *answer; // nullptr: nothing is asked
    Way way;
    bool saved;
    bool closed;
};

class QuitAnswerTest : public QuitTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(QuitAnswerTest, TheFileAndTheWindowEndAsTheUserAnswered)
{
    const AnswerCase c = GetParam();
    setAutoSave(c.autoSave);
    start();
    QPointer<QuelboProjectWindow> window = openProject("app");
    ASSERT_TRUE(window);
    const QString file = mainFile(*window);
    ASSERT_NO_FATAL_FAILURE(typeInPage(*window, typed));

    if (c.way == Way::quit)
        delegate->terminate();
    else
        window->close();

    if (c.answer) {
        QTRY_VERIFY(confirmations(*window).shown(Alert::saveChanges));
        EXPECT_EQ(QuelboWorkspaceConfirmations::message(Alert::saveChanges, workspaceParts(window->model()).editorTabs.unsavedChangesConfirmationURL()),
                  QStringLiteral("main.py has unsaved changes. If you don't save, your changes will be lost."));
        // Nothing closes while the question is open.
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(quits, 0);
        ASSERT_TRUE(confirmations(*window).press(Alert::saveChanges, QString::fromLatin1(c.answer)));
    }
    if (c.closed) {
        QTRY_VERIFY(!window || !window->isVisible());
        EXPECT_TRUE(manager->projectWindows().isEmpty());
    } else {
        // The answer settles; the window is still there, its edits unsaved.
        QTRY_VERIFY(!confirmations(*window).shown(Alert::saveChanges));
        QTest::qWait(50);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(workspaceParts(window->model()).documentState.isDirty());
    }
    EXPECT_EQ(readFile(file), c.saved ? typed.toUtf8() : original);
    EXPECT_EQ(quits, c.way == Way::quit && c.closed ? 1 : 0);
    // Quitting keeps the project for the next start; closing its window forgets it.
    const bool remembered = c.way == Way::quit || !c.closed;
    EXPECT_EQ(delegate->openProjectBookmarkIDs().size(), remembered ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitAnswerTest,
                         ::testing::Values(AnswerCase{"AutoSaveClose", true, nullptr, Way::closeWindow, true, true},
                                           AnswerCase{"AutoSaveQuit", true, nullptr, Way::quit, true, true},
                                           AnswerCase{"SaveClose", false, "Save", Way::closeWindow, true, true},
                                           AnswerCase{"SaveQuit", false, "Save", Way::quit, true, true},
                                           AnswerCase{"DontSaveClose", false, "Don't Save", Way::closeWindow, false, true},
                                           AnswerCase{"DontSaveQuit", false, "Don't Save", Way::quit, false, true},
                                           AnswerCase{"CancelClose", false, "Cancel", Way::closeWindow, false, false},
                                           AnswerCase{"CancelQuit", false, "Cancel", Way::quit, false, false}),
                         [](const ::testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

} // namespace

// Several windows are asked one after the other; a Cancel in one stops the
// whole quit, and the window already closed on the way is closed for good.
TEST_F(QuitTest, EachWindowIsAskedInTurnAndACancelStopsTheQuit)
{
    const auto [a, b, fileA, fileB] = openTwoEditedWindows();
    ASSERT_TRUE(a && b);
    a->activateWindow();
    QApplication::setActiveWindow(a);

    delegate->terminate();
    // One question at a time: the active window first.
    QTRY_VERIFY(confirmations(*a).shown(Alert::saveChanges));
    EXPECT_FALSE(confirmations(*b).shown(Alert::saveChanges));
    ASSERT_TRUE(confirmations(*a).press(Alert::saveChanges, QStringLiteral("Don't Save")));
    QTRY_VERIFY(!a || !a->isVisible());
    QTRY_VERIFY(confirmations(*b).shown(Alert::saveChanges));
    ASSERT_TRUE(confirmations(*b).press(Alert::saveChanges, QStringLiteral("Cancel")));
    QTest::qWait(100);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(readFile(fileA), original);
    EXPECT_EQ(readFile(fileB), original);
    // A is closed, B stays: only B is reopened next time.
    EXPECT_EQ(manager->projectWindows(), QList<QuelboProjectWindow *>{b.data()});
    EXPECT_EQ(delegate->openProjectBookmarkIDs().size(), 1);

    // Quitting again asks B again; Save lets the quit through.
    delegate->terminate();
    QTRY_VERIFY(confirmations(*b).shown(Alert::saveChanges));
    ASSERT_TRUE(confirmations(*b).press(Alert::saveChanges, QStringLiteral("Save")));
    QTRY_COMPARE(quits, 1);
    EXPECT_EQ(readFile(fileB), QByteArray("b = 2\n"));
    EXPECT_EQ(delegate->openProjectBookmarkIDs().size(), 1);
}

// Ctrl+Q with two project windows, each holding an unsaved edit: both are
// asked about, and the application ends only once the second answer is in.
TEST_F(QuitTest, CtrlQWithTwoEditedWindowsAsksAboutBothBeforeItQuits)
{
    const auto [a, b, fileA, fileB] = openTwoEditedWindows();
    ASSERT_TRUE(a && b);
    b->activateWindow();
    QApplication::setActiveWindow(b);
    ASSERT_TRUE(QTest::qWaitForWindowActive(b.data()));

    QTest::keySequence(b.data(), QKeySequence(QStringLiteral("Ctrl+Q")));
    QTRY_VERIFY(confirmations(*b).shown(Alert::saveChanges));
    EXPECT_FALSE(confirmations(*a).shown(Alert::saveChanges));
    ASSERT_TRUE(confirmations(*b).press(Alert::saveChanges, QStringLiteral("Save")));

    // The first answer settles B only: A is asked next, and nothing ends yet.
    QTRY_VERIFY(confirmations(*a).shown(Alert::saveChanges));
    EXPECT_EQ(readFile(fileB), QByteArray("b = 2\n"));
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(workspaceParts(a->model()).documentState.isDirty());

    ASSERT_TRUE(confirmations(*a).press(Alert::saveChanges, QStringLiteral("Don't Save")));
    QTRY_COMPARE(quits, 1);
    EXPECT_EQ(readFile(fileA), original);
    EXPECT_EQ(readFile(fileB), QByteArray("b = 2\n"));
    // Both projects come back at the next start.
    EXPECT_EQ(delegate->openProjectBookmarkIDs().size(), 2);
}

// The page reports typing a moment later; quitting right after a keystroke
// must save what the page holds, not what the window heard last.
TEST_F(QuitTest, TextThePageHasNotReportedYetIsSavedOnQuit)
{
    setAutoSave(true);
    start();
    QPointer<QuelboProjectWindow> window = openProject("app");
    ASSERT_TRUE(window);
    const QString file = mainFile(*window);
    ASSERT_NO_FATAL_FAILURE(typeInPage(*window, typed, false));
    delegate->terminate();
    QTRY_COMPARE_WITH_TIMEOUT(quits, 1, 20000);
    EXPECT_EQ(readFile(file), typed.toUtf8());
}

// The editor page's renderer killed (for memory) with edits typed: quitting
// saves the edits from the window's own copy and ends, never waiting on the
// dead page.
TEST_F(QuitTest, QuittingAfterTheEditorPageDiedSavesTheEditsAndEnds)
{
    setAutoSave(true);
    start();
    QPointer<QuelboProjectWindow> window = openProject("app");
    ASSERT_TRUE(window);
    const QString file = mainFile(*window);
    ASSERT_NO_FATAL_FAILURE(typeInPage(*window, typed));
    QuelboACEWebView *editor = webEditor(*window);
    ASSERT_TRUE(editor);
    // The page is reached through its meta-object: this test links no web engine.
    QObject *page = nullptr;
    for (QObject *child : editor->findChildren<QObject *>())
        if (child->inherits("QWebEnginePage"))
            page = child;
    ASSERT_TRUE(page);
    const qint64 pid = page->property("renderProcessPid").toLongLong();
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGKILL);
    // A new renderer starts with the page's reload; on a busy machine that
    // can take a while.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->property("renderProcessPid").toLongLong() != pid; }, 30000))
        << "no new renderer: " << pageState(editor).toStdString();
    const qint64 restarted = page->property("renderProcessPid").toLongLong();
    delegate->terminate();
    QTRY_COMPARE_WITH_TIMEOUT(quits, 1, 20000);
    EXPECT_EQ(readFile(file), typed.toUtf8());
    // The windows go with the test, and the renderer started for the reload
    // with them: the windows of later tests never meet it.
    manager.reset();
    delegate.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return processEnded(restarted); }, 60000)) << "the restarted renderer outlived its page";
}

TEST_F(QuitTest, TheNativeEditorsTextIsSavedOnQuit)
{
    QuelboEditorEngineManager &engines = QuelboEditorEngineManager::shared();
    const QuelboEditorEngine before = engines.selectedEngine();
    engines.switchEngine(QuelboEditorEngine::native);
    QTRY_COMPARE(engines.selectedEngine(), QuelboEditorEngine::native);
    const auto restore = qScopeGuard([&] { engines.switchEngine(before); QTRY_VERIFY(!engines.isSwitching()); });

    setAutoSave(false);
    start();
    QPointer<QuelboProjectWindow> window = openProject("app");
    ASSERT_TRUE(window);
    const QString file = mainFile(*window);
    auto *card = window->workspaceView()->centreArea()->editorCard();
    QTRY_VERIFY(qobject_cast<QuelboCodeEditorWidget *>(card->contentWidget()));
    auto *editor = qobject_cast<QuelboCodeEditorWidget *>(card->contentWidget());
    QTRY_COMPARE(editor->textView()->toPlainText(), QString::fromUtf8(original));
    editor->textView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->textView(), "x = 3");
    QTRY_VERIFY(workspaceParts(window->model()).documentState.isDirty());

    delegate->terminate();
    QTRY_VERIFY(confirmations(*window).shown(Alert::saveChanges));
    ASSERT_TRUE(confirmations(*window).press(Alert::saveChanges, QStringLiteral("Save")));
    QTRY_COMPARE(quits, 1);
    EXPECT_EQ(readFile(file), original + "x = 3");
}

// A save that fails leaves the window open with its edits and says why;
// quitting stops there.
TEST_F(QuitTest, AFailedSaveKeepsTheWindowOpenAndStopsTheQuit)
{
    for (const bool autoSave : {true, false}) {
        SCOPED_TRACE(autoSave ? "autoSave on" : "autoSave off, Save");
        setAutoSave(autoSave);
        start();
        const QString folder = makeFolder(autoSave ? "on" : "off");
        writeFile(folder + "/pkg/mod.py", original);
        delegate->openProject(folder);
        QPointer<QuelboProjectWindow> window = manager->projectWindow(folder);
        ASSERT_TRUE(window);
        workspaceParts(window->model()).editorTabs.openFile(QUrl::fromLocalFile(folder + "/pkg/mod.py"));
        ASSERT_NO_FATAL_FAILURE(typeInPage(*window, typed));
        // The file's folder goes away behind the window's back.
        ASSERT_TRUE(QDir(folder + "/pkg").removeRecursively());

        delegate->terminate();
        if (!autoSave) {
            QTRY_VERIFY(confirmations(*window).shown(Alert::saveChanges));
            ASSERT_TRUE(confirmations(*window).press(Alert::saveChanges, QStringLiteral("Save")));
        }
        QTRY_VERIFY(window->model().errorMessage());
        EXPECT_TRUE(window->model().errorMessage()->startsWith(QStringLiteral("The file \u201cmod.py\u201d couldn\u2019t be saved")))
            << window->model().errorMessage()->toStdString();
        QTest::qWait(100);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(workspaceParts(window->model()).documentState.isDirty());
        EXPECT_EQ(quits, 0);
        manager.reset();
        delegate.reset();
    }
}

// Nobody to ask (the desktop's SIGTERM, a session ending without
// interaction): autoSave saves, otherwise the edits stay unsaved and the
// application still ends instead of holding up the logout.
TEST_F(QuitTest, QuittingWithoutAskingSavesWithAutoSaveAndNeverWaitsForAnAnswer)
{
    for (const bool autoSave : {true, false}) {
        SCOPED_TRACE(autoSave ? "autoSave on" : "autoSave off");
        quits = 0;
        setAutoSave(autoSave);
        start();
        QPointer<QuelboProjectWindow> window = openProject(autoSave ? "on" : "off");
        ASSERT_TRUE(window);
        const QString file = mainFile(*window);
        ASSERT_NO_FATAL_FAILURE(typeInPage(*window, typed));
        delegate->terminate(false);
        QTRY_COMPARE_WITH_TIMEOUT(quits, 1, 20000);
        EXPECT_FALSE(window && confirmations(*window).shown(Alert::saveChanges));
        EXPECT_EQ(readFile(file), autoSave ? typed.toUtf8() : original);
        manager.reset();
        delegate.reset();
    }
}

// A session end that cannot save (autoSave off, or the save fails) keeps
// the edits in their recovery copy; the next start offers them back, and
// Restore puts them into the editor unsaved.
TEST_F(QuitTest, TheSessionEndKeepsUnsavedEditsForTheNextStart)
{
    for (const bool autoSave : {false, true}) {
        SCOPED_TRACE(autoSave ? "autoSave on, the save fails" : "autoSave off");
        quits = 0;
        setAutoSave(autoSave);
        start();
        const QString folder = makeFolder(autoSave ? "failing" : "unsaved");
        writeFile(folder + "/pkg/mod.py", original);
        delegate->openProject(folder);
        QPointer<QuelboProjectWindow> window = manager->projectWindow(folder);
        ASSERT_TRUE(window);
        const QString file = folder + "/pkg/mod.py";
        workspaceParts(window->model()).editorTabs.openFile(QUrl::fromLocalFile(file));
        ASSERT_NO_FATAL_FAILURE(typeInPage(*window, typed));
        // The save fails: the file's folder goes away behind the window's back.
        if (autoSave) {
            ASSERT_TRUE(QDir(folder + "/pkg").removeRecursively());
        }
        // At once, before the pause after typing would have copied the edits.
        delegate->terminate(false);
        QTRY_COMPARE_WITH_TIMEOUT(quits, 1, 20000);
        // Back before the next start, written anew.
        if (autoSave)
            writeFile(file, original);
        EXPECT_EQ(readFile(file), original);
        const auto kept = QuelboRecoveryCopyStore::shared().copyOf(QuelboTextUtil::standardizedPath(QUrl::fromLocalFile(file)));
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->text, typed);
        manager.reset();
        delegate.reset();

        start();
        delegate->openProject(folder);
        window = manager->projectWindow(folder);
        ASSERT_TRUE(window);
        QTRY_VERIFY_WITH_TIMEOUT(confirmations(*window).shown(Alert::recoverUnsavedChanges), 10000);
        auto *box = qobject_cast<QMessageBox *>(confirmations(*window).shown(Alert::recoverUnsavedChanges));
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->informativeText().contains(QStringLiteral("pkg/mod.py"))) << box->informativeText().toStdString();
        EXPECT_EQ(box->informativeText().contains(QStringLiteral("changed on disk")), autoSave) << box->informativeText().toStdString();
        ASSERT_TRUE(confirmations(*window).press(Alert::recoverUnsavedChanges, QStringLiteral("Restore")));
        QTRY_COMPARE_WITH_TIMEOUT(workspaceParts(window->model()).editorTabs.selectedFileURL(), std::optional(QUrl::fromLocalFile(file)), 10000);
        QuelboACEWebView *editor = webEditor(*window);
        ASSERT_TRUE(editor);
        QTRY_VERIFY_WITH_TIMEOUT(workspaceParts(window->model()).documentState.isDirty(), 20000);
        auto shown = workspaceParts(window->model()).editorBridge.currentText();
        QTRY_VERIFY_WITH_TIMEOUT(shown.isFinished(), 10000);
        ASSERT_TRUE(shown.result());
        EXPECT_EQ(*shown.result(), typed);
        EXPECT_EQ(readFile(file), original);
        manager.reset();
        delegate.reset();
    }
}

// The session manager's commit request is answered at once, without
// closing anything: edits only the user can settle stop the logout and are
// asked about afterwards; without a chance to ask, the logout goes on and
// the edits wait in their recovery copy.
TEST_F(QuitTest, TheSessionEndStopsTheLogoutToAskAndNeverWaits)
{
    setAutoSave(false);
    start();
    QPointer<QuelboProjectWindow> window = openProject("app");
    ASSERT_TRUE(window);
    const QString file = mainFile(*window);

    // Nothing to settle: the logout goes on and nothing is asked.
    EXPECT_TRUE(manager->settleForSessionEnd(true));
    EXPECT_FALSE(confirmations(*window).shown(Alert::saveChanges));

    // Without interaction nothing is asked and the logout goes on; the
    // edits are kept for the next start.
    ASSERT_NO_FATAL_FAILURE(typeInPage(*window, typed));
    EXPECT_TRUE(manager->settleForSessionEnd(false));
    const auto kept = QuelboRecoveryCopyStore::shared().copyOf(QuelboTextUtil::standardizedPath(QUrl::fromLocalFile(file)));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->text, typed);
    EXPECT_FALSE(confirmations(*window).shown(Alert::saveChanges));
    EXPECT_EQ(readFile(file), original);
    EXPECT_TRUE(workspaceParts(window->model()).documentState.isDirty());

    // With it, the logout stops and the window asks afterwards.
    EXPECT_FALSE(manager->settleForSessionEnd(true));
    QTRY_VERIFY_WITH_TIMEOUT(confirmations(*window).shown(Alert::saveChanges), 10000);
    ASSERT_TRUE(confirmations(*window).press(Alert::saveChanges, QStringLiteral("Save")));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(file), typed.toUtf8(), 10000);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(quits, 0);
}

// With autoSave the edits are saved while the logout goes on.
TEST_F(QuitTest, TheSessionEndSavesWithAutoSaveAndLetsTheLogoutGoOn)
{
    setAutoSave(true);
    start();
    QPointer<QuelboProjectWindow> window = openProject("app");
    ASSERT_TRUE(window);
    const QString file = mainFile(*window);
    ASSERT_NO_FATAL_FAILURE(typeInPage(*window, typed));
    EXPECT_TRUE(manager->settleForSessionEnd(true));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(file), typed.toUtf8(), 10000);
    EXPECT_FALSE(confirmations(*window).shown(Alert::saveChanges));
    EXPECT_TRUE(window->isVisible());
}
