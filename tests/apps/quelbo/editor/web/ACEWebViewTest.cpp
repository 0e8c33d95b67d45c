// The web editor against the real editor page in a real web engine.
#include "EditorModelFixture.h"
#include "tests/apps/quelbo/workspace/model/SaveKeepingCases.h"
#include "support/EventLoopProbe.h"
#include "support/SpecialEntries.h"

#include "apps/quelbo/editor/common/QuelboBreakpointConditionController.h"
#include "apps/quelbo/editor/web/QuelboACEKeyRoutingWebView.h"
#include "apps/quelbo/editor/web/QuelboACEPagePreload.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/editor/web/QuelboACEWebView.h"
#include "apps/quelbo/foundation/QuelboAfterStart.h"
#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/foundation/web/QuelboPageScripts.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "libs/helper_protocol/QuelboLanguageDocumentLimit.h"
#include "libs/utilities/QuelboFuture.h"
#include "tests/apps/quelbo/editor/EditorModelsOf.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <thread>
#include <tuple>

#include <signal.h>
#include <sys/stat.h>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

class ACEWebViewTest : public EditorModelTest {
protected:
    void TearDown() override
    {
        view.reset();
        EditorModelTest::TearDown();
    }

    // Opens the file in the window, with the editor view on it, and waits until the page holds it.
    void open(const QUrl &url)
    {
        openInModel(url);
        showSelectedFile();
    }
    // Builds the editor for the selected file, as the window does when a
    // text file is shown, and waits until its page holds the file.
    void showSelectedFile()
    {
        view = std::make_unique<QuelboACEWebView>(editorModelsOf(*model));
        view->resize(700, 420);
        view->show();
        QSignalSpy loaded(view->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished);
        ASSERT_TRUE(loaded.wait(60000)) << "the page loaded no document";
    }

    QVariant page(const QString &script)
    {
        auto result = await(view->coordinator()->evaluate(script));
        EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().description.toStdString());
        return result ? *result : QVariant();
    }
    QString editorText() { return page(QStringLiteral("ace.edit('editor').getValue()")).toString(); }

    std::unique_ptr<QuelboACEWebView> view;
};

// Puts the application theme, the editor settings and the application's
// palette back when a test ends: choosing a theme gives the whole process the
// dark palette, which later tests would otherwise take for the default one.
struct AppearanceRestorer {
    QuelboAppTheme theme = QuelboThemeManager::shared().selectedTheme();
    QuelboEditorSettings settings = QuelboEditorSettingsStore::shared().settings();
    QPalette palette = QApplication::palette();
    ~AppearanceRestorer()
    {
        QuelboEditorSettingsStore::shared().setSettings(settings);
        QuelboThemeManager::shared().applyTheme(theme);
        QApplication::setPalette(palette);
    }
};

TEST_F(ACEWebViewTest, LoadsTheSelectedFileWithItsModeAndReportsTheLoad)
{
    const QUrl url = put(QStringLiteral("main.py"), "def main():\n    return 1\n");
    open(url);
    EXPECT_EQ(editorText(), "def main():\n    return 1\n");
    EXPECT_EQ(page(QStringLiteral("ace.edit('editor').session.getMode().$id")).toString(), "ace/mode/python");
    EXPECT_EQ(workspaceParts(*model).documentState.dirtyTracker().persistedContents.value(url.toLocalFile()), "def main():\n    return 1\n")
        << "the model knows the loaded text";
    EXPECT_FALSE(model->errorMessage().has_value());
    EXPECT_EQ(workspaceParts(*model).editorBridge.coordinator(), view->coordinator()) << "the coordinator joins the bridge";
    auto text = await(workspaceParts(*model).editorBridge.currentText());
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "def main():\n    return 1\n") << "the bridge reads the page";
    page(QStringLiteral("main.select_line(2, 5)"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.editorStatus().line == 2; }, 10000)) << "the page reports its caret";
    EXPECT_EQ(workspaceParts(*model).documentState.editorStatus().column, 5);
    EXPECT_EQ(workspaceParts(*model).documentState.editorStatus().lineEnding, "LF");
    view.reset();
    EXPECT_EQ(workspaceParts(*model).editorBridge.coordinator(), nullptr) << "a closed editor leaves the bridge";
}

// A page made after another page's renderer was killed can load without the
// scripts put into every document (seen with Qt 6.4): the page then had no
// message handlers, never said it was ready, and never showed its file.
TEST_F(ACEWebViewTest, APageThatLoadedWithoutItsMessageHandlersStillShowsTheFile)
{
    const QUrl url = put(QStringLiteral("main.py"), "print('shown')\n");
    openInModel(url);
    view = std::make_unique<QuelboACEWebView>(editorModelsOf(*model));
    QWebEngineScriptCollection &scripts = view->webView()->page()->scripts();
    ASSERT_FALSE(scripts.find(QStringLiteral("quelbo-message-handlers")).isEmpty());
    for (const QWebEngineScript &script : scripts.find(QStringLiteral("quelbo-message-handlers")))
        scripts.remove(script);
    QSignalSpy loaded(view->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished);
    view->resize(700, 420);
    view->show();
    ASSERT_TRUE(loaded.wait(60000)) << "the page loaded no document";
    EXPECT_EQ(editorText(), "print('shown')\n");
    page(QStringLiteral("main.select_line(1, 3)"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.editorStatus().column == 3; }, 10000))
        << "the page's reports arrive through the handlers put in after the load";
}

// The page the start loads while the first window is built.
QuelboACEKeyRoutingWebView *waitingEarlyPage()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *view = qobject_cast<QuelboACEKeyRoutingWebView *>(widget))
            return view;
    return nullptr;
}

// The editor of the first window takes the page that started loading while
// the window was built, whether it is taken at once (the usual start) or
// only after that page has loaded and said it was ready into nothing: the
// page shows the file, its reports reach the window, and it comes back
// after its renderer is killed as a page of its own does.
TEST_F(ACEWebViewTest, TheEditorTakesThePageThatLoadedWhileTheWindowWasBuilt)
{
    for (const bool afterItsLoad : {false, true}) {
        SCOPED_TRACE(afterItsLoad ? "taken after its load" : "taken at once");
        const QUrl url = put(QStringLiteral("early.py"), "x = 1\n");
        openInModel(url);
        QuelboACEPagePreload::start(QuelboChromeColors::isDarkAppearance(QApplication::palette()));
        const QPointer<QuelboACEKeyRoutingWebView> early = waitingEarlyPage();
        ASSERT_TRUE(early);
        if (afterItsLoad) {
            QSignalSpy pageLoaded(early->page(), &QWebEnginePage::loadFinished);
            ASSERT_TRUE(pageLoaded.wait(60000));
        }
        view = std::make_unique<QuelboACEWebView>(editorModelsOf(*model));
        EXPECT_EQ(view->webView(), early.data()) << "the editor made a page of its own";
        EXPECT_EQ(waitingEarlyPage(), nullptr);
        QSignalSpy loaded(view->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished);
        view->resize(700, 420);
        view->show();
        ASSERT_TRUE(loaded.wait(60000)) << "the page loaded no document";
        EXPECT_EQ(editorText(), "x = 1\n");
        page(QStringLiteral("main.select_line(1, 3)"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.editorStatus().column == 3; }, 10000))
            << "the page's reports reach the window";
        EXPECT_FALSE(QuelboACEPagePreload::take()) << "a page is taken once";
        if (afterItsLoad)
            continue;
        QSignalSpy reloaded(view->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished);
        ::kill(pid_t(view->webView()->page()->renderProcessPid()), SIGKILL);
        ASSERT_TRUE(reloaded.wait(60000)) << "the page did not come back";
        EXPECT_EQ(editorText(), "x = 1\n");
        view.reset();
    }
}

// A page nobody took goes with its renderer; the next editor makes its own.
TEST_F(ACEWebViewTest, AnEarlyPageNobodyTookIsLetGo)
{
    QuelboACEPagePreload::start(QuelboChromeColors::isDarkAppearance(QApplication::palette()));
    const QPointer<QuelboACEKeyRoutingWebView> early = waitingEarlyPage();
    ASSERT_TRUE(early);
    QuelboACEPagePreload::discard();
    EXPECT_FALSE(early);
    open(put(QStringLiteral("late.py"), "y = 2\n"));
    EXPECT_EQ(editorText(), "y = 2\n");
}

// The start of the application settles when the first editor has its
// document on screen: what waited for it (the interpreter, the language
// server) starts then, not before.
TEST_F(ACEWebViewTest, TheFirstDocumentOnScreenSettlesTheStart)
{
    const QUrl url = put(QStringLiteral("main.py"), "print('hi')\n");
    openInModel(url);
    QuelboAfterStart::begin();
    struct Settled {
        ~Settled() // whatever happens, no later test waits
        {
            QuelboAfterStart::settle();
            QuelboAfterStart::used();
        }
    } settled;
    bool started = false;
    QuelboAfterStart::run([&started] { started = true; });
    view = std::make_unique<QuelboACEWebView>(editorModelsOf(*model));
    view->resize(700, 420);
    view->show();
    QSignalSpy loaded(view->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished);
    ASSERT_TRUE(loaded.wait(60000));
    EXPECT_FALSE(started) << "the document is in the page, not yet drawn";
    EXPECT_TRUE(QTest::qWaitFor([&] { return started; }, 10000));
    EXPECT_FALSE(QuelboAfterStart::isWaiting());
    EXPECT_EQ(editorText(), "print('hi')\n");
}

// Opening another file at a line (a failed test, a profiler row) lands the
// caret on that line once the page holds the file, not on the file before.
TEST_F(ACEWebViewTest, OpeningAnotherFileAtALineLandsOnThatLine)
{
    const QUrl first = put(QStringLiteral("first.py"), "a = 1\n");
    const QUrl second = put(QStringLiteral("second.py"), "x = 1\ny = 2\nz = 3\nw = 4\n");
    open(first);
    QSignalSpy loaded(view->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished);
    workspaceParts(*model).editorTabs.openFile(second, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty() && loaded.last().first().toUrl() == second; }, 30000));
    EXPECT_EQ(editorText(), "x = 1\ny = 2\nz = 3\nw = 4\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.editorStatus().line == 3; }, 10000))
        << "caret on line " << workspaceParts(*model).documentState.editorStatus().line;
    EXPECT_EQ(page(QStringLiteral("ace.edit('editor').getCursorPosition().row")).toInt(), 2);
}

// A document that takes the page a while (a 6 MB line) is covered while it
// loads: the file shown before never stands under the new one's name. A small
// one opens with no cover at all.
TEST_F(ACEWebViewTest, ALongLoadCoversThePreviousFileUntilTheNewOneIsShown)
{
    const QUrl small = put(QStringLiteral("small.py"), "a = 1\n");
    // Megabytes in short lines: a file for the page (one of very long lines
    // opens in the native editor instead).
    QByteArray text = "[\n";
    while (text.size() < 6 * 1024 * 1024)
        text += "{\"id\": 1, \"name\": \"item\", \"tags\": [\"a\", \"b\"]},\n";
    text += "{}]\n";
    const QUrl big = put(QStringLiteral("big.json"), text);
    const QUrl other = put(QStringLiteral("other.py"), "b = 2\n");
    open(small);
    EXPECT_FALSE(view->loadingCover()->isVisible());

    QSignalSpy loaded(view->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished);
    workspaceParts(*model).editorTabs.openFile(big, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->loadingCover()->isVisible() || !loaded.isEmpty(); }, 30000));
    EXPECT_TRUE(loaded.isEmpty()) << "the load ended before the cover's moment; the test needs a slower file";
    EXPECT_EQ(view->loadingCover()->geometry(), view->rect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty() && loaded.last().first().toUrl() == big; }, 120000));
    EXPECT_FALSE(view->loadingCover()->isVisible());

    loaded.clear();
    workspaceParts(*model).editorTabs.openFile(other, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty() && loaded.last().first().toUrl() == other; }, 30000));
    EXPECT_FALSE(view->loadingCover()->isVisible());
}

// A search result opens with its occurrence selected: in a file the page
// loads for it and in the file it already shows.
TEST_F(ACEWebViewTest, ASearchResultOpensWithItsOccurrenceSelected)
{
    const QUrl first = put(QStringLiteral("first.py"), "a = 1\n");
    const QUrl second = put(QStringLiteral("second.py"), "x = 1\ny = compute(\u00e9t\u00e9, total)\nz = 3\n");
    open(first);
    const auto selected = [&] {
        return page(QStringLiteral("var e = ace.edit('editor'); JSON.stringify([e.getSelectedText(), e.getCursorPosition()])")).toString();
    };
    QSignalSpy loaded(view->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished);
    workspaceParts(*model).editorTabs.openFileSelecting(second, 2, 18, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty() && loaded.last().first().toUrl() == second; }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return selected() == QStringLiteral("[\"total\",{\"row\":1,\"column\":22}]"); }, 10000))
        << selected().toStdString();
    workspaceParts(*model).editorTabs.openFileSelecting(second, 2, 5, 7);
    EXPECT_TRUE(QTest::qWaitFor([&] { return selected() == QStringLiteral("[\"compute\",{\"row\":1,\"column\":11}]"); }, 10000))
        << selected().toStdString();
    workspaceParts(*model).editorTabs.openFile(second, 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return selected() == QStringLiteral("[\"\",{\"row\":2,\"column\":0}]"); }, 10000))
        << "a place without a length only moves the caret: " << selected().toStdString();
}

// Between the selection of another file and its session in the page, nothing
// reads the first file's text as the new file's.
TEST_F(ACEWebViewTest, ASwitchNeverAnswersTheFileShownBeforeForTheNewOne)
{
    const QUrl first = put(QStringLiteral("first.py"), "a = 1\n");
    const QUrl second = put(QStringLiteral("second.py"), "x = 1\ny = 2\nz = 3\n");
    open(first);
    QSignalSpy loaded(view->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished);
    workspaceParts(*model).editorTabs.openFile(second, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == second; }, 10000));
    const auto early = await(workspaceParts(*model).editorBridge.currentText());
    EXPECT_NE(early.value_or(QString()), "a = 1\n") << "the first file's text passed for the second's";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty(); }, 30000));
    EXPECT_EQ(await(workspaceParts(*model).editorBridge.currentText()).value_or(QString()), "x = 1\ny = 2\nz = 3\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.editorStatus().line == 2; }, 10000));
}

// Each open file keeps its session in the page: coming back to a file shows
// its caret, scroll, folds and undo history, even after the switch saved the
// edit. A file changed on disk meanwhile, or an edit given up, shows the disk.
TEST_F(ACEWebViewTest, ATabSwitchKeepsCaretScrollFoldsAndUndoOfEachFile)
{
    autoSave = true;
    QByteArray long_;
    for (int i = 1; i <= 400; ++i)
        long_ += "value_" + QByteArray::number(i) + " = " + QByteArray::number(i) + "\n";
    const QUrl first = put(QStringLiteral("first.py"), long_);
    const QUrl second = put(QStringLiteral("second.py"), "x = 1\n");
    open(first);
    QuelboACEEditorCoordinator *coordinator = view->coordinator();
    QSignalSpy reported(coordinator, &QuelboACEEditorCoordinator::contentReported);
    page(QStringLiteral("var e = ace.edit('editor'); e.gotoLine(200, 0); e.insert('edited_'); e.session.setScrollTop(2000);"
                        "var R = ace.require('ace/range').Range; e.session.addFold('...', new R(10, 5, 20, 3));"));
    ASSERT_TRUE(reported.wait(10000));
    const QString caret = page(QStringLiteral("JSON.stringify(ace.edit('editor').getCursorPosition())")).toString();
    const auto switchTo = [&](const QUrl &url) {
        QSignalSpy loaded(coordinator, &QuelboACEEditorCoordinator::documentLoadFinished);
        workspaceParts(*model).editorTabs.openFile(url);
        return QTest::qWaitFor([&] { return !loaded.isEmpty() && loaded.last().first().toUrl() == url; }, 30000);
    };
    ASSERT_TRUE(switchTo(second));
    EXPECT_EQ(editorText(), "x = 1\n");
    EXPECT_TRUE(read(QStringLiteral("first.py")).contains("edited_value_200")) << "the switch saved the edit";
    ASSERT_TRUE(switchTo(first));
    EXPECT_EQ(view->coordinator(), coordinator);
    EXPECT_EQ(page(QStringLiteral("JSON.stringify(ace.edit('editor').getCursorPosition())")).toString(), caret);
    EXPECT_EQ(page(QStringLiteral("ace.edit('editor').session.getScrollTop()")).toInt(), 2000);
    EXPECT_EQ(page(QStringLiteral("ace.edit('editor').session.getAllFolds().length")).toInt(), 1);
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
    page(QStringLiteral("main.run_commandx('undo')"));
    EXPECT_EQ(editorText(), QString::fromUtf8(long_)) << "the edit made before the switch is undone";
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.isDirty(); }, 10000)) << "the undo reached the model";
    page(QStringLiteral("main.run_commandx('redo')"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !workspaceParts(*model).documentState.isDirty(); }, 10000));

    // The second file changes on disk while the first is shown.
    write(QStringLiteral("second.py"), "x = 2\ny = 3\n");
    ASSERT_TRUE(switchTo(second));
    EXPECT_EQ(editorText(), "x = 2\ny = 3\n");
    EXPECT_FALSE(page(QStringLiteral("ace.edit('editor').session.getUndoManager().hasUndo()")).toBool());

    // An edit given up when leaving the file is gone when coming back.
    autoSave = false;
    page(QStringLiteral("ace.edit('editor').insert('lost ')"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.isDirty(); }, 10000));
    workspaceParts(*model).editorTabs.openFile(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).editorTabs.unsavedChangesConfirmationURL().has_value(); }, 10000));
    workspaceParts(*model).editorTabs.discardUnsavedChangesAndContinue();
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == first; }, 10000));
    ASSERT_TRUE(switchTo(second));
    EXPECT_EQ(editorText(), "x = 2\ny = 3\n");
}

// Edits reach the host as they are made: its copy of the text follows every
// kind of edit, in LF and CR LF files, without reading the whole text back;
// a copy found apart from the page's is read whole again.
TEST_F(ACEWebViewTest, TheHostsCopyFollowsEveryKindOfEditWithoutReadingTheTextBack)
{
    autoSave = true; // the next file opens without a question about this one's edits
    for (const QString &lineBreak : {QStringLiteral("\n"), QStringLiteral("\r\n")}) {
        SCOPED_TRACE(lineBreak.size() == 1 ? "LF" : "CR LF");
        QString text = QStringLiteral("def f():\n    return 'é🐍'\n\nx = 1\n");
        text.replace(u'\n', lineBreak);
        open(put(lineBreak.size() == 1 ? QStringLiteral("lf.py") : QStringLiteral("crlf.py"), text.toUtf8()));
        QuelboACEEditorCoordinator *coordinator = view->coordinator();
        const int reads = coordinator->wholeTextReads();
        const QString breakLiteral = lineBreak.size() == 1 ? QStringLiteral("\\n") : QStringLiteral("\\r\\n");
        const struct {
            const char *name;
            QString script;
        } steps[] = {
            {"a character at the end", QStringLiteral("e.navigateFileEnd(); e.insert('y')")},
            {"lines in the middle", QStringLiteral("e.session.insert({row: 1, column: 4}, 'a = 1%1b = 2%1')").arg(breakLiteral)},
            {"a range over lines removed", QStringLiteral("e.session.remove(new R(0, 3, 2, 2))")},
            {"a selection replaced by an emoji", QStringLiteral("e.selection.setRange(new R(0, 0, 0, 2)); e.insert('🙂')")},
            {"an undo", QStringLiteral("e.undo()")},
            {"a redo", QStringLiteral("e.redo()")},
            {"every line indented", QStringLiteral("e.selectAll(); e.indent()")},
            {"several edits in one burst", QStringLiteral("e.gotoLine(2, 0); e.insert('p'); e.removeLines(); e.insert('q%1')").arg(breakLiteral)},
            {"the whole text set", QStringLiteral("e.setValue('new%1text', 1)").arg(breakLiteral)},
            {"everything removed", QStringLiteral("e.setValue('', 1)")},
            {"typed into the empty document", QStringLiteral("e.insert('z')")},
        };
        for (const auto &step : steps) {
            QSignalSpy reported(coordinator, &QuelboACEEditorCoordinator::contentReported);
            page(QStringLiteral("var e = ace.edit('editor'); var R = ace.require('ace/range').Range; ") + step.script);
            ASSERT_TRUE(reported.wait(10000)) << step.name;
            EXPECT_EQ(await(coordinator->currentContent()).value_or(QStringLiteral("(none)")), editorText()) << step.name;
            EXPECT_EQ(coordinator->wholeTextReads(), reads) << step.name << ": the whole text was read back";
        }
        // The page's own count goes wrong: the host notices and reads the text.
        QSignalSpy reported(coordinator, &QuelboACEEditorCoordinator::contentReported);
        page(QStringLiteral("var e = ace.edit('editor'); e.session.$quelboLength += 3; e.insert('w')"));
        ASSERT_TRUE(reported.wait(10000));
        EXPECT_GT(coordinator->wholeTextReads(), reads);
        EXPECT_EQ(await(coordinator->currentContent()).value_or(QString()), editorText());
    }
}

// The renderer killed for memory loses nothing: a save right away writes the
// typed text without waiting on the dead page, and the page comes back with
// the edits and the caret and says so. A page that stops answering ends each
// call after the time limit.
TEST_F(ACEWebViewTest, AKilledRendererKeepsTheEditsAndNeverHoldsUpASave)
{
    const QUrl url = put(QStringLiteral("crash.py"), "a = 1\nb = 2\n");
    open(url);
    QuelboACEEditorCoordinator *coordinator = view->coordinator();
    QWebEnginePage *webPage = view->webView()->page();
    QSignalSpy reported(coordinator, &QuelboACEEditorCoordinator::contentReported);
    page(QStringLiteral("var e = ace.edit('editor'); e.gotoLine(2, 5); e.insert('34')"));
    ASSERT_TRUE(reported.wait(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.editorStatus().line == 2 && workspaceParts(*model).documentState.editorStatus().column == 8; }, 10000));

    // A stopped renderer answers nothing: the call ends at the time limit.
    const qint64 pid = webPage->renderProcessPid();
    ASSERT_GT(pid, 0);
    const int limit = pageScriptTimeLimitMs();
    pageScriptTimeLimitMs() = 500;
    ::kill(pid_t(pid), SIGSTOP);
    const auto hung = await(coordinator->evaluate(QStringLiteral("1 + 1")));
    pageScriptTimeLimitMs() = limit;
    EXPECT_FALSE(hung.has_value()) << "a hung page answered";

    QSignalSpy ended(webPage, &QWebEnginePage::renderProcessTerminated);
    QSignalSpy loaded(coordinator, &QuelboACEEditorCoordinator::documentLoadFinished);
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(ended.wait(10000));
    workspaceParts(*model).documentSaving.saveSelectedFile();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !workspaceParts(*model).documentSaving.isSaving() && !workspaceParts(*model).documentState.isDirty(); }, 5000));
    EXPECT_EQ(read(QStringLiteral("crash.py")), QByteArray("a = 1\nb = 234\n"));

    ASSERT_TRUE(loaded.wait(60000)) << "the page did not come back";
    EXPECT_EQ(editorText(), "a = 1\nb = 234\n");
    EXPECT_EQ(page(QStringLiteral("JSON.stringify(ace.edit('editor').getCursorPosition())")).toString(), "{\"row\":1,\"column\":7}");
    EXPECT_TRUE(model->errorMessage().value_or(QString()).contains(QStringLiteral("stopped unexpectedly")));
    page(QStringLiteral("ace.edit('editor').insert('5')"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.isDirty(); }, 10000)) << "typing reaches the window again";
    EXPECT_EQ(await(workspaceParts(*model).editorBridge.currentText()).value_or(QString()), "a = 1\nb = 2345\n");
}

TEST_F(ACEWebViewTest, TextWithAccentsEmojiAndCarriageReturnsRoundTrips)
{
    const QString text = QStringLiteral("café = \"🐍\"\r\nprint(café)\r\n# ünïcödé ✓\r\n");
    open(put(QStringLiteral("unicode.py"), text.toUtf8()));
    auto content = await(view->coordinator()->currentContent());
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(*content, text);

    const QString replacement = QStringLiteral("x = 'ü🙂'\r\ny = \"\\\\'\"\r\n");
    ASSERT_TRUE(await(workspaceParts(*model).editorBridge.replaceContentUndoable(replacement)).has_value());
    content = await(view->coordinator()->currentContent());
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(*content, replacement);
    page(QStringLiteral("ace.edit('editor').undo()"));
    EXPECT_EQ(*await(view->coordinator()->currentContent()), text) << "the replacement is one undoable step";
}

// A file that starts with a UTF-8 byte-order mark keeps it through an edit
// and a save; the page shows the text without a stray mark before it.
TEST_F(ACEWebViewTest, AByteOrderMarkSurvivesEditAndSave)
{
    const QUrl url = put(QStringLiteral("marked.py"), "\xEF\xBB\xBFx = 1\n");
    open(url);
    EXPECT_EQ(editorText(), "x = 1\n") << "the mark is not text to edit";
    page(QStringLiteral("ace.edit('editor').session.insert({row: 1, column: 0}, 'y = 2\\n')"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.isDirty(); }, 10000));
    workspaceParts(*model).documentSaving.saveSelectedFile();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !workspaceParts(*model).documentSaving.isSaving() && !workspaceParts(*model).documentState.isDirty(); }, 10000));
    QFile file(url.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBFx = 1\ny = 2\n"));

    // Typing the edit back makes the document clean: the mark is part of both texts.
    page(QStringLiteral("ace.edit('editor').undo()"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.isDirty(); }, 10000));
    page(QStringLiteral("ace.edit('editor').redo()"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !workspaceParts(*model).documentState.isDirty(); }, 10000));
    ASSERT_TRUE(await(workspaceParts(*model).editorBridge.replaceContentUndoable(*await(workspaceParts(*model).editorBridge.currentText()))).has_value());
    EXPECT_EQ(editorText(), "x = 1\ny = 2\n") << "a replacement read from the editor adds no second mark";
}

// A save writes the edit and nothing else: every other line keeps its own
// break (LF, CR LF or lone CR), the file keeps its mode, and a read-only file
// is left alone while the window asks where to save instead.
TEST_F(ACEWebViewTest, SavingKeepsEverythingButTheEdit)
{
    int row = 0;
    for (const SaveKeepingCase &c : saveKeepingCases) {
        const QString name = QStringLiteral("keep%1.py").arg(++row);
        const QUrl fileURL = put(name, QByteArray(c.onDisk));
        ASSERT_EQ(::chmod(QFile::encodeName(fileURL.toLocalFile()).constData(), c.mode), 0);
        view.reset();
        open(fileURL);
        const bool readOnly = c.saved == nullptr;
        EXPECT_EQ(workspaceParts(*model).documentState.readOnlyReason(fileURL).has_value(), readOnly) << c.name;
        EXPECT_FALSE(page(QStringLiteral("ace.edit('editor').getReadOnly()")).toBool()) << c.name;
        page(QStringLiteral("(function () { var s = ace.edit('editor').session; var row = 0;"
                            " while (!s.getLine(row).startsWith('b = 2')) ++row;"
                            " s.insert({row: row, column: 0}, '#'); return row; })()"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.isDirty(); }, 10000)) << c.name;
        bool saved = false;
        workspaceParts(*model).documentSaving.saveSelectedFile(false, [&] { saved = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return saved; }, 10000)) << c.name;
        QFile file(fileURL.toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray(readOnly ? c.onDisk : c.saved)) << c.name;
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(fileURL.toLocalFile()).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.mode) << c.name;
        EXPECT_EQ(workspaceParts(*model).documentSaving.readOnlySaveConfirmationURL().has_value(), readOnly) << c.name;
        EXPECT_EQ(workspaceParts(*model).documentState.isDirty(), readOnly) << c.name;
        workspaceParts(*model).documentSaving.dismissReadOnlySave();
        workspaceParts(*model).editorTabs.discardUnsavedChangesAndContinue();
    }
}

// A file outside the project (a bundled stub, the standard library reached
// by Go to Definition) is shown for reading only.
TEST_F(ACEWebViewTest, AFileOutsideTheProjectOpensReadOnly)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString stub = elsewhere.filePath(QStringLiteral("builtins.pyi"));
    {
        QFile out(stub);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("def len(obj) -> int: ...\n");
    }
    open(QUrl::fromLocalFile(stub));
    EXPECT_EQ(editorText(), "def len(obj) -> int: ...\n");
    EXPECT_EQ(workspaceParts(*model).documentState.readOnlyReason(QUrl::fromLocalFile(stub)), QuelboDocumentStateModel::ReadOnlyReason::outsideProject);
    EXPECT_TRUE(page(QStringLiteral("ace.edit('editor').getReadOnly()")).toBool());

    view.reset();
    open(put(QStringLiteral("own.py"), "y = 2\n"));
    EXPECT_FALSE(page(QStringLiteral("ace.edit('editor').getReadOnly()")).toBool()) << "a project file takes typing again";

    // The user's copy of a lesson, in the data folder, is theirs to edit.
    view.reset();
    open(QUrl::fromLocalFile(QuelboAppFolders::examplesFolderURL->toLocalFile() + QStringLiteral("/L03_Loops.py")));
    EXPECT_FALSE(page(QStringLiteral("ace.edit('editor').getReadOnly()")).toBool()) << "a lesson takes typing";
}

// A large document reaches the page in pieces and arrives whole, with a
// character of two UTF-16 units where a piece would otherwise end.
TEST_F(ACEWebViewTest, ALargeDocumentArrivesWholeThroughPieces)
{
    QString text;
    while (text.size() < 512 * 1024 - 1)
        text += QStringLiteral("row = 'ünï' # %1\n").arg(text.size());
    text.truncate(512 * 1024 - 1);
    text += QStringLiteral("🐍 across the first piece's end\n");
    while (text.size() < 1300 * 1024)
        text += QStringLiteral("more = %1\n").arg(text.size());
    const QUrl fileURL = put(QStringLiteral("large.py"), text.toUtf8());
    open(fileURL);
    const auto content = await(view->coordinator()->currentContent());
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->size(), text.size());
    EXPECT_TRUE(*content == text) << "the pieces were joined in order, every character whole";
}

// A file in the plain mode (here 5.7 MB of JSON on one line) is edited in
// the native editor: the page, hidden meanwhile, keeps the document it shows
// and never reads the file, so the window never waits on it for megabytes.
TEST_F(ACEWebViewTest, AOneLineJsonFileOfMegabytesNeverReachesThePage)
{
    const QUrl small = put(QStringLiteral("small.py"), "small = 1\n");
    open(small);
    const QUrl fileURL = put(QStringLiteral("data.json"), oneLineJson(5'700'000));
    QSignalSpy started(view->coordinator(), &QuelboACEEditorCoordinator::documentLoadStarted);
    openInModel(fileURL);
    ASSERT_TRUE(workspaceParts(*model).documentState.isPlainDocument(fileURL));
    EXPECT_EQ(workspaceParts(*model).editorBridge.shownEngine(), QuelboEditorEngine::native);
    QTest::qWait(300); // the page's next updates come and go
    EXPECT_TRUE(started.isEmpty()) << "the page was asked for the file";
    EXPECT_EQ(view->coordinator()->loadedURL, small);
    EXPECT_EQ(editorText(), QStringLiteral("small = 1\n"));
    EXPECT_FALSE(model->errorMessage().has_value());
}

TEST_F(ACEWebViewTest, TextsOfEveryBase64PaddingRoundTrip)
{
    open(put(QStringLiteral("padding.py"), "x = 1\n"));
    // UTF-8 lengths 0 to 5 and 8: no padding, one or two padding characters.
    for (const QString &text : {QString(), QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc"), QStringLiteral("é"),
                                QStringLiteral("é\r\n"), QStringLiteral("🐍\r\n\t~")}) {
        ASSERT_TRUE(await(workspaceParts(*model).editorBridge.replaceContentUndoable(text)).has_value());
        const auto content = await(view->coordinator()->currentContent());
        ASSERT_TRUE(content.has_value());
        EXPECT_EQ(*content, text);
    }
    EXPECT_FALSE(await(view->coordinator()->evaluate(QStringLiteral("main.replace_content_undoable('ab!=')"))).has_value())
        << "a text that is not Base64 is refused";
}

TEST_F(ACEWebViewTest, EveryPageCallAnswers)
{
    open(put(QStringLiteral("calls.py"), "alpha = 1\nbeta = 2\ngamma = 3\n"));
    QuelboACEEditorCoordinator *coordinator = view->coordinator();

    page(QStringLiteral("main.select_line(2, 3)"));
    auto selection = await(coordinator->selectionRange());
    ASSERT_TRUE(selection.has_value());
    EXPECT_EQ(selection->location, 12) << "line 2, column 3 is UTF-16 offset 12";
    EXPECT_EQ(selection->length, 0);
    page(QStringLiteral("ace.edit('editor').selection.setSelectionRange({start:{row:0,column:0},end:{row:0,column:5}})"));
    selection = await(workspaceParts(*model).editorBridge.selectionRange());
    EXPECT_EQ(*selection, (QuelboEditorSelection{0, 5}));

    const QVariantMap rect = page(QStringLiteral("main.cursor_client_rect()")).toMap();
    EXPECT_TRUE(rect.contains("x") && rect.contains("y") && rect.contains("height"));
    EXPECT_GT(rect.value("height").toDouble(), 0);

    page(QStringLiteral("main.set_debug_line(2)"));
    EXPECT_EQ(page(QStringLiteral("ace.edit('editor').session.$decorations[1]")).toString().trimmed(), "quelbo-debug-line");
    page(QStringLiteral("main.set_debug_line(null)"));
    EXPECT_FALSE(page(QStringLiteral("String(ace.edit('editor').session.$decorations[1] || '')")).toString().contains("debug"));

    await(coordinator->showProjectHover(QStringLiteral("Docs for «alpha» ✓")));
    EXPECT_EQ(page(QStringLiteral("document.getElementById('hover').textContent")).toString(), "Docs for «alpha» ✓");
    EXPECT_EQ(page(QStringLiteral("document.getElementById('hover').style.display")).toString(), "block");

    page(QStringLiteral("main.set_project_diagnostics(btoa(JSON.stringify({diagnostics:[{id:'1',filePath:'',line:3,column:1,"
                        "severity:'error',message:'bad'}]})))"));
    EXPECT_EQ(page(QStringLiteral("ace.edit('editor').session.getAnnotations()[0].type")).toString(), "error");

    page(QStringLiteral("main.set_project_language_intelligence(btoa(JSON.stringify({enabled:true,interpreterPath:'p',"
                        "pyrightReady:true,completionWords:['zeta']})))"));
    page(QStringLiteral("main.select_line(1, 1); main.toggle_comment()"));
    EXPECT_TRUE(editorText().startsWith("# alpha")) << editorText().toStdString();
    page(QStringLiteral("main.duplicate_line()"));
    EXPECT_TRUE(editorText().startsWith("# alpha = 1\n# alpha = 1\n"));
    page(QStringLiteral("main.move_lines_down()"));
    page(QStringLiteral("main.move_lines_up()"));
    EXPECT_TRUE(editorText().startsWith("# alpha = 1\n# alpha = 1\nbeta"));

    page(QStringLiteral("main.set_font_size('19')"));
    EXPECT_EQ(page(QStringLiteral("ace.edit('editor').getFontSize()")).toInt(), 19);
    EXPECT_EQ(page(QStringLiteral("document.getElementById('quelbo-iteration-nine-theme') !== null")).toBool(), true)
        << "the appearance style is injected after the load";

    // A completion request of the page is answered by its id.
    page(QStringLiteral("window.__got = null; main.__test = true;"));
    EXPECT_FALSE(page(QStringLiteral("main.receive_project_language_completions(btoa(JSON.stringify({requestID:'none',completions:[]})))"))
                     .toBool())
        << "an answer nobody waits for is dropped";
}

TEST_F(ACEWebViewTest, CommandNamesWithQuotesAndBackslashesArriveIntact)
{
    open(put(QStringLiteral("commands.py"), "x = 1\n"));
    page(QStringLiteral("window.__names = []; main.run_commandx = function (name) { __names.push(name); return true; }"));
    const QString name = QStringLiteral("it's a \\ test \\' end");
    workspaceParts(*model).editorBridge.performCommand(name);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page(QStringLiteral("__names.length")).toInt() == 1; }, 10000));
    EXPECT_EQ(page(QStringLiteral("__names[0]")).toString(), name);
}

TEST_F(ACEWebViewTest, BreakpointsAreSortedUniqueAndAtLeastOne)
{
    open(put(QStringLiteral("breaks.py"), "a\nb\nc\nd\n"));
    view->coordinator()->setBreakpointLines({3, 0, 3, -2});
    EXPECT_EQ(view->coordinator()->requestedBreakpointLines, (QList<qint64>{1, 3}));
    // Rows and marks read in one script: the page may swap in a fresh
    // session of the file between two (it re-reads a file just written).
    const QString marks = QStringLiteral("var b = ace.edit('editor').session.getBreakpoints();"
                                         "Object.keys(b).map(function (row) { return row + ':' + b[row]; }).join(',')");
    QString shown;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        shown = page(marks).toString();
        return shown == QStringLiteral("0:quelbo-breakpoint,2:quelbo-breakpoint");
    }, 10000)) << shown.toStdString();
}

TEST_F(ACEWebViewTest, ABurstOfTypingGivesOneChangeNotification)
{
    open(put(QStringLiteral("typing.py"), "x = 1\n"));
    QSignalSpy reported(view->coordinator(), &QuelboACEEditorCoordinator::contentReported);
    QSignalSpy revisions(&workspaceParts(*model).documentState, &QuelboDocumentStateModel::editorRevisionChanged);
    page(QStringLiteral("var e = ace.edit('editor'); e.navigateFileEnd(); for (var i = 0; i < 12; i++) e.insert('y');"));
    ASSERT_TRUE(reported.wait(10000));
    QTest::qWait(400); // a second report would come within the page's short gathering time
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(revisions.size(), 1) << "one edit notification reached the model";
    EXPECT_TRUE(workspaceParts(*model).documentState.isDirty());
    page(QStringLiteral("var e = ace.edit('editor'); for (var i = 0; i < 12; i++) e.remove('left');"));
    ASSERT_TRUE(reported.wait(10000));
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty()) << "typing it back makes the document clean again";
}

// Typing "Squa" opens the completion popup; typing on past the end of the
// word, while the language server has not answered yet, must close it, so the
// late answer opens nothing and Return breaks the line.
TEST_F(ACEWebViewTest, ThePopupShownWhileTypingClosesWhenTheWordEndsBeforeTheServerAnswers)
{
    open(put(QStringLiteral("complete.py"), "class Square:\n    side = 1\n\n"));
    page(QStringLiteral("main.set_project_language_intelligence(btoa(JSON.stringify({enabled:true,interpreterPath:'p',"
                        "pyrightReady:true,completionWords:[]})))"));
    page(QStringLiteral("var e = ace.edit('editor'); e.setOption('enableLiveAutocompletion', true); e.focus(); e.navigateFileEnd();"));
    const auto typeKey = [&](const QString &character) {
        page(QStringLiteral("ace.edit('editor').execCommand('insertstring', '%1')").arg(character));
        QTest::qWait(20); // the page's live completion starts on a zero timer after the key
    };
    for (const char *character : {"S", "q", "u", "a"})
        typeKey(character);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page(QStringLiteral("!!ace.edit('editor').completer.activated")).toBool(); }, 10000));
    for (const char *character : {"(", "1", ")"})
        typeKey(character);
    // The language server answers late: every request the page numbered so far.
    const int answered = page(QStringLiteral("var n = 0; for (var i = 1; i <= 40; i++) if (main.receive_project_language_completions(btoa(JSON.stringify("
                                             "{requestID: 'completion-' + i, completions: [{label: 'Square', insertText: 'Square'}]})))) n++; n"))
                             .toInt();
    EXPECT_GT(answered, 0) << "the page asked the language server while typing";
    QTest::qWait(50);
    EXPECT_FALSE(page(QStringLiteral("var c = ace.edit('editor').completer; !!(c && c.popup && c.popup.isOpen)")).toBool())
        << "a popup is open after the word ended";
    QWidget *keys = view->webView()->focusProxy() ? view->webView()->focusProxy() : view->webView();
    QTest::keyClick(keys, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editorText().endsWith(u'\n'); }, 10000)) << editorText().toStdString();
    EXPECT_EQ(editorText().toStdString(), "class Square:\n    side = 1\n\nSqua(1)\n");
}

// Typed fast, a key can reach the page while the list still holds what was
// gathered before it: Return and Tab take an entry only when it completes
// the word at the caret, and then in place of the whole word; otherwise the
// list lets the key go (Return goes on to break the line, Tab indents).
TEST_F(ACEWebViewTest, ReturnAndTabTakeNoEntryOfAListLeftBehindByTheTyping)
{
    open(put(QStringLiteral("late.py"), ""));
    struct Case {
        const char *name;
        const char *typedMeanwhile; // after the list opened, before it filtered again
        const char *key;            // ACE's key code: Return 13, Tab 9
        const char *expected;
    };
    const QList<Case> cases{
        {"the list of the word at the caret", "", "13", "value = vars"},
        {"a letter the entry goes on from", "v", "13", "value = vars"},
        {"the same with Tab", "v", "9", "value = vars"},
        {"a letter no entry goes on from", "f", "13", "value = f"},
        {"the same with Tab", "f", "9", "value = f   "},
        {"a word begun after the list's", " f", "13", "value =  f"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The list is asked for at "value = " and opens with every entry; the
        // key comes in the same turn of the page, before the list follows the typing.
        const QString text = page(QStringLiteral(
            "var e = ace.edit('editor'); if (e.completer) e.completer.detach();"
            "if (!window.quelboCompleters) window.quelboCompleters = e.completers;"
            "e.completers = [{getCompletions: function (ed, s, p, prefix, cb) {"
            "  cb(null, [{value: 'vars', score: 2}, {value: 'ValueError', score: 1}]); }}];"
            "e.setValue('value = ', 1); e.focus();"
            "var c = ace.require('ace/autocomplete').Autocomplete.for(e); c.showPopup(e);"
            "var opened = !!(c.popup && c.popup.isOpen);"
            "e.session.insert(e.getCursorPosition(), '%1');"
            "e.keyBinding.onCommandKey({}, 0, %2);"
            "var value = e.getValue(); e.completers = window.quelboCompleters; if (e.completer) e.completer.detach();"
            "opened ? value : '<no list>'").arg(QString::fromLatin1(c.typedMeanwhile), QString::fromLatin1(c.key)))
                                 .toString();
        EXPECT_EQ(text.toStdString(), c.expected);
    }
}

// Keys typed as the keyboard sends them, with the list opening by itself
// while typing: Return and Tab take the highlighted entry; the entry that is
// exactly the typed word comes first, and once the word is whole the list
// closes, so Return breaks the line.
TEST_F(ACEWebViewTest, ReturnAndTabTakeTheCompletionAndAWholeWordClosesTheList)
{
    open(put(QStringLiteral("typed.py"), ""));
    // The project's words only, whatever the host pushes later.
    page(QStringLiteral("main.set_project_language_intelligence(btoa(JSON.stringify({enabled:false,interpreterPath:'',"
                        "pyrightReady:false,completionWords:['reduce','repr','re','cell_len','cell_length','coverage_6']})));"
                        "main.set_project_language_intelligence = function () { return true; }"));
    page(QStringLiteral("ace.edit('editor').setOption('enableLiveAutocompletion', true)"));
    QWidget *keys = view->webView()->focusProxy() ? view->webView()->focusProxy() : view->webView();
    const auto popupOpen = [&] {
        return page(QStringLiteral("var c = ace.edit('editor').completer; !!(c && c.popup && c.popup.isOpen)")).toBool();
    };
    struct Case {
        const char *typed;
        QList<int> keys; // once the list is open
        const char *expected;
        bool listOpen = true; // the list is open once the typing is in
    };
    const QList<Case> cases{
        {"x = cell_l", {Qt::Key_Return}, "x = cell_len"},
        {"x = cell_l", {Qt::Key_Tab}, "x = cell_len"},
        {"x = cell_l", {Qt::Key_Down, Qt::Key_Return}, "x = cell_length"},
        {"import re", {Qt::Key_Return}, "import re\n", false},
        {"x = cell_len", {Qt::Key_Return}, "x = cell_len\n", false},
        {"# cell_l", {Qt::Key_Return}, "# cell_l\n", false}, // nothing is proposed in a comment
        {"x = 6", {Qt::Key_Return}, "x = 6\n", false},        // nor for a number
    };
    for (const Case &c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        page(QStringLiteral("var e = ace.edit('editor'); if (e.completer) e.completer.detach(); e.setValue('', -1); e.focus()"));
        keys->setFocus();
        // At a person's pace: the page has taken each key, and the list
        // followed it, before the next one.
        for (qsizetype i = 0; i < typed.size(); ++i) {
            QTest::keyClicks(keys, typed.mid(i, 1));
            ASSERT_TRUE(QTest::qWaitFor([&] { return editorText() == typed.left(i + 1); }, 10000)) << c.typed;
            QTest::qWait(40);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return editorText() == typed; }, 10000)) << c.typed;
        if (c.listOpen) {
            ASSERT_TRUE(QTest::qWaitFor(popupOpen, 10000)) << c.typed << ": the list opened while typing";
            EXPECT_EQ(page(QStringLiteral("ace.edit('editor').completer.popup.getRow()")).toInt(), 0)
                << c.typed << ": the list opens at its best match";
        } else {
            EXPECT_FALSE(popupOpen()) << c.typed << ": a whole word closes the list";
        }
        for (const int key : c.keys) {
            QTest::keyClick(keys, Qt::Key(key));
            if (key == Qt::Key_Down) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return page(QStringLiteral("ace.edit('editor').completer.popup.getRow()")).toInt() == 1; }, 5000));
            }
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return editorText() == QString::fromLatin1(c.expected); }, 10000))
            << c.typed << " gave " << editorText().toStdString();
        EXPECT_FALSE(popupOpen()) << c.typed;
    }
}

// The page's first list while typing, turned down because the typed word is
// already whole ("x" is a word of the project): every key typed on arrives
// once. The refusal used to break off the key that asked for the list, and
// the next key typed it again ("xx = 7").
TEST_F(ACEWebViewTest, TheFirstListTurnedDownWhileTypingLosesAndRepeatsNoKey)
{
    open(put(QStringLiteral("first.py"), "x = 5\nprint('value', x)\n"));
    page(QStringLiteral("main.set_project_language_intelligence(btoa(JSON.stringify({enabled:false,interpreterPath:'',"
                        "pyrightReady:false,completionWords:['x']})));"
                        "main.set_project_language_intelligence = function () { return true; };"
                        "var e = ace.edit('editor'); e.setOption('enableLiveAutocompletion', true);"
                        "e.moveCursorTo(1, 0); e.clearSelection(); e.focus(); true"));
    ASSERT_FALSE(page(QStringLiteral("!!ace.edit('editor').completer.popup")).toBool()) << "the page had a list before";
    QWidget *keys = view->webView()->focusProxy() ? view->webView()->focusProxy() : view->webView();
    keys->setFocus();
    QTest::keyClicks(keys, QStringLiteral("x = 7"));
    const QString typed = QStringLiteral("x = 5\nx = 7print('value', x)\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return editorText() == typed; }, 10000)) << editorText().toStdString();
    EXPECT_FALSE(page(QStringLiteral("var c = ace.edit('editor').completer; !!(c.popup && c.popup.isOpen)")).toBool());
}

// What the page's completers propose, asked directly at the end of a line:
// the exact word first, nothing inside a comment, and none of the builtins
// Python 3 dropped.
// Counts the requests that reach a language server; each fails.
class CountingLanguageService : public QuelboLanguageService {
public:
    int asked = 0;
    QFuture<Result> fetchHelper(const Request &) override
    {
        ++asked;
        return QtFuture::makeReadyFuture(Result(std::unexpected(QStringLiteral("asked"))));
    }
    QFuture<Result> fetchToolchain(const Request &request) override { return fetchHelper(request); }
};

TEST_F(ACEWebViewTest, ADocumentTooLargeToServeIsRefusedAtOnceAtTheCursor)
{
    const QUrl file = put(QStringLiteral("big.py"), "x = 1\n");
    openInModel(file);
    auto service = std::make_shared<CountingLanguageService>();
    view = std::make_unique<QuelboACEWebView>(QuelboWorkspaceTestParts::editorModels(*model, service));
    view->resize(700, 420);
    view->show();
    QSignalSpy loaded(view->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished);
    ASSERT_TRUE(loaded.wait(60000));

    const qint64 size = QuelboLanguageDocumentLimit::largestDocumentBytes + 1;
    const QString reason = *QuelboLanguageDocumentLimit::refusal(size);
    QuelboACEEditorCoordinator::LanguageRequest request;
    request.feature = QStringLiteral("hover");
    request.projectURL = model->projectURL();
    request.fileURL = file;
    request.content = QString(size, QLatin1Char('x'));
    request.useHelper = true;
    const auto hover = [&] { return page(QStringLiteral("document.getElementById('hover').textContent")).toString(); };
    const auto hoverShown = [&] { return page(QStringLiteral("document.getElementById('hover').style.display")).toString() == "block"; };
    const auto hideHover = [&] { page(QStringLiteral("document.getElementById('hover').style.display = 'none'")); };

    await(view->coordinator()->runProjectLanguageRequest(request));
    EXPECT_TRUE(hoverShown());
    EXPECT_EQ(hover(), reason);

    // Completion is asked for while typing: the reason is told the first time.
    hideHover();
    request.feature = QStringLiteral("completions");
    request.isCompletion = true;
    request.requestID = QStringLiteral("first");
    await(view->coordinator()->runProjectLanguageRequest(request));
    EXPECT_TRUE(hoverShown());
    EXPECT_EQ(hover(), reason);
    hideHover();
    request.requestID = QStringLiteral("second");
    await(view->coordinator()->runProjectLanguageRequest(request));
    EXPECT_FALSE(hoverShown());

    EXPECT_EQ(service->asked, 0) << "nothing is sent to a language server";
}

// Answers when the test says so, as a checker busy with a big project does.
class LateLanguageService : public QuelboLanguageService {
public:
    std::function<void(Result)> answer;
    QFuture<Result> fetchHelper(const Request &request) override { return fetchToolchain(request); }
    QFuture<Result> fetchToolchain(const Request &) override
    {
        auto [future, fulfil] = QuelboFuture::promised<Result>();
        answer = fulfil;
        return future;
    }
};

TEST_F(ACEWebViewTest, ARequestThatWaitsSaysSoAtTheCursorUntilItsAnswerComes)
{
    const QUrl file = put(QStringLiteral("slow.py"), "alpha = 1\n");
    openInModel(file);
    auto service = std::make_shared<LateLanguageService>();
    view = std::make_unique<QuelboACEWebView>(QuelboWorkspaceTestParts::editorModels(*model, service));
    view->resize(700, 420);
    view->show();
    QSignalSpy loaded(view->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished);
    ASSERT_TRUE(loaded.wait(60000));
    const auto hover = [&] { return page(QStringLiteral("document.getElementById('hover').textContent")).toString(); };
    const auto hoverShown = [&] { return page(QStringLiteral("document.getElementById('hover').style.display")).toString() == "block"; };

    QuelboACEEditorCoordinator::LanguageRequest request;
    request.feature = QStringLiteral("hover");
    request.projectURL = model->projectURL();
    request.fileURL = file;
    request.content = QStringLiteral("alpha = 1\n");
    // The seconds it has waited, as the notice says them; -1 while it says
    // something else. (The page may take its time on a busy machine: the
    // count is read, not timed.)
    const auto waited = [&](const char *what) {
        const QRegularExpression counted(QLatin1String(what) + QStringLiteral("\u2026 (\\d+) s$"));
        const auto match = counted.match(hover());
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    auto asked = view->coordinator()->runProjectLanguageRequest(request);
    QTRY_VERIFY_WITH_TIMEOUT(waited("^Waiting for the checker") >= 1, 20000);
    const int first = waited("^Waiting for the checker");
    QTRY_VERIFY_WITH_TIMEOUT(waited("^Waiting for the checker") > first, 20000);
    ASSERT_TRUE(service->answer);
    QuelboLanguageService::Result::value_type documented;
    documented.ok = true;
    documented.hover = QStringLiteral("Docs of alpha");
    service->answer(documented);
    await(asked);
    QTRY_COMPARE(hover(), QStringLiteral("Docs of alpha"));

    // A notice the user put away stays away while the request goes on waiting.
    request.feature = QStringLiteral("references");
    asked = view->coordinator()->runProjectLanguageRequest(request);
    QTRY_VERIFY_WITH_TIMEOUT(waited("^Searching for references") >= 1, 20000);
    page(QStringLiteral("document.getElementById('hover').style.display = 'none'"));
    QTest::qWait(2200);
    EXPECT_FALSE(hoverShown());
    QuelboLanguageService::Result::value_type none;
    none.ok = true;
    service->answer(none);
    await(asked);
    QTRY_COMPARE(hover(), QStringLiteral("No references found."));
}

TEST_F(ACEWebViewTest, CompletionsSkipCommentsAndPython2Names)
{
    open(put(QStringLiteral("proposals.py"), ""));
    page(QStringLiteral("main.set_project_language_intelligence(btoa(JSON.stringify({enabled:false,interpreterPath:'',"
                        "pyrightReady:false,completionWords:['re', 'reader']})));"
                        "main.set_project_language_intelligence = function () { return true; }"));
    const auto proposals = [&](const QString &line, const QString &prefix) {
        return page(QStringLiteral(
                        "var e = ace.edit('editor'); e.setValue(%1, 1); e.session.bgTokenizer.start(0);"
                        "e.session.getTokens(0);"
                        "var pos = e.getCursorPosition(); var all = [];"
                        "e.completers.forEach(function (c) { c.getCompletions(e, e.session, pos, %2, function (err, items) {"
                        "  (items || []).forEach(function (i) { all.push(i.value || i.caption); }); }); });"
                        "all.join(',')")
                        .arg(QString::fromUtf8(QJsonDocument(QJsonArray{line}).toJson(QJsonDocument::Compact)).mid(1).chopped(1),
                             QString::fromUtf8(QJsonDocument(QJsonArray{prefix}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)))
            .toString()
            .split(u',', Qt::SkipEmptyParts);
    };
    const QStringList code = proposals(QStringLiteral("x = r"), QStringLiteral("r"));
    EXPECT_TRUE(code.contains(QStringLiteral("range"))) << code.join(u' ').toStdString();
    EXPECT_TRUE(code.contains(QStringLiteral("reader")));
    for (const char *dropped : {"raw_input", "reduce", "reload", "xrange", "unicode"})
        EXPECT_FALSE(proposals(QStringLiteral("x = ") + QLatin1String(dropped).left(3), QLatin1String(dropped).left(3))
                         .contains(QLatin1String(dropped)))
            << dropped;
    EXPECT_EQ(proposals(QStringLiteral("x = 1  # r"), QStringLiteral("r")), QStringList{}) << "inside a comment";
    EXPECT_EQ(proposals(QStringLiteral("# re"), QStringLiteral("re")), QStringList{});

    // The list itself puts the typed word first when it is an entry.
    page(QStringLiteral("var e = ace.edit('editor'); e.setValue('import re', 1); e.setOption('enableLiveAutocompletion', true);"
                        "e.execCommand('startAutocomplete')"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page(QStringLiteral("var c = ace.edit('editor').completer; !!(c && c.popup && c.popup.isOpen)")).toBool(); }, 10000));
    EXPECT_EQ(page(QStringLiteral("var c = ace.edit('editor').completer; c.completions.filtered[0].value")).toString(), QStringLiteral("re"));
}

// A dot after a name opens the list by itself with the members the server
// names, none of the keywords or words of the page; Return and Tab take the
// highlighted member.
TEST_F(ACEWebViewTest, ADotOpensTheServersMembersByItself)
{
    open(put(QStringLiteral("members.py"), ""));
    page(QStringLiteral("main.set_project_language_intelligence(btoa(JSON.stringify({enabled:true,interpreterPath:'p',"
                        "pyrightReady:true,completionWords:['reduce']})));"
                        "main.set_project_language_intelligence = function () { return true; };"
                        // The test answers in the server's place; the host's own answers are dropped.
                        "window.__answer = main.receive_project_language_completions;"
                        "main.receive_project_language_completions = function () { return false; };"
                        "ace.edit('editor').setOption('enableLiveAutocompletion', true)"));
    QWidget *keys = view->webView()->focusProxy() ? view->webView()->focusProxy() : view->webView();
    const auto listed = [&] {
        return page(QStringLiteral("var c = ace.edit('editor').completer; (c && c.popup && c.popup.isOpen) ? "
                                   "c.completions.filtered.map(function (m) { return m.value; }).join(',') : ''"))
            .toString();
    };
    for (const auto &[key, expected] : {std::pair{Qt::Key_Return, "os.path"}, std::pair{Qt::Key_Tab, "os.path"}}) {
        page(QStringLiteral("var e = ace.edit('editor'); if (e.completer) e.completer.detach(); e.setValue('', -1); e.focus()"));
        keys->setFocus();
        for (const QString &typed : {QStringLiteral("o"), QStringLiteral("s"), QStringLiteral(".")}) {
            QTest::keyClicks(keys, typed);
            QTest::qWait(60);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return editorText() == QStringLiteral("os."); }, 10000));
        const int answered = page(QStringLiteral("var n = 0; for (var i = 1; i <= 60; i++) if (__answer(btoa(JSON.stringify({requestID: 'completion-' + i,"
                                                 "completions: [{label: 'path'}, {label: 'pathsep'}, {label: 'environ'}]})))) n++; n"))
                                 .toInt();
        EXPECT_GT(answered, 0) << "the dot asked the server";
        EXPECT_TRUE(QTest::qWaitFor([&] { return listed() == QStringLiteral("path,pathsep,environ"); }, 10000)) << listed().toStdString();
        QTest::keyClick(keys, key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return editorText() == QString::fromLatin1(expected); }, 10000)) << editorText().toStdString();
    }
}

// Every key of the keymap is bound in the page to what the keymap says, or
// to nothing when a menu of the window takes it: none of the editor's own
// bindings of those keys is left.
TEST_F(ACEWebViewTest, ThePageBindsTheKeymapsKeysAndNoneOfItsOwnClashingOnes)
{
    open(put(QStringLiteral("keys.py"), "value = 1\nother = 2\n"));
    const auto bound = [&](const QKeySequence &key) {
        return page(QStringLiteral("(function (text) { var c = ace.edit('editor').commands; var k = c.parseKeys(text);"
                                   "var b = c.findKeyCommand(k.hashId, k.key); if (Array.isArray(b)) b = b[b.length - 1];"
                                   "return b ? String(b.name || b) : ''; })('%1')")
                        .arg(key.toString(QKeySequence::PortableText)))
            .toString();
    };
    const auto keys = QuelboACEKeyRoutingWebView::pageKeys();
    ASSERT_FALSE(keys.isEmpty());
    for (const auto &[key, command] : keys) {
        QString expected = command;
        if (command == QLatin1String("extendSelection") || command == QLatin1String("shrinkSelection")
            || command == QLatin1String("selectNextOccurrence") || command == QLatin1String("window"))
            expected = QStringLiteral("quelbo-") + command;
        EXPECT_EQ(bound(key), expected) << key.toString().toStdString();
    }
    // Spot checks of the editor's stock bindings that clashed.
    EXPECT_EQ(bound(QKeySequence(QStringLiteral("Alt+Up"))), QStringLiteral("quelbo-extendSelection"));
    EXPECT_EQ(bound(QKeySequence(QStringLiteral("Ctrl+L"))), QStringLiteral("quelbo-window")) << "Go to Line is the window's";
    EXPECT_EQ(bound(QKeySequence(QStringLiteral("F1"))), QStringLiteral("quelbo-window")) << "Help is the window's";
    EXPECT_EQ(bound(QKeySequence(QStringLiteral("Ctrl+C"))), QString()) << "the browser copies";

    // Typed as the keyboard sends them.
    QWidget *keysTarget = view->webView()->focusProxy() ? view->webView()->focusProxy() : view->webView();
    page(QStringLiteral("main.select_line(1, 3)"));
    keysTarget->setFocus();
    const auto selected = [&] { return page(QStringLiteral("ace.edit('editor').getSelectedText()")).toString(); };
    QTest::keyClick(keysTarget, Qt::Key_Up, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return selected() == QStringLiteral("value"); }, 5000)) << selected().toStdString();
    QTest::keyClick(keysTarget, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return selected().isEmpty(); }, 5000));
    EXPECT_EQ(editorText(), "value = 1\nother = 2\n") << "no line moved";

    // Alt+click adds a caret; Ctrl+click only moves the one caret.
    const auto pointAt = [&](int row, int column) {
        // Drawn first, so a scroll still on its way cannot move the text
        // between reading its place and clicking it.
        const QVariantMap at = page(QStringLiteral("ace.edit('editor').renderer.updateFull(true);"
                                                   "var p = ace.edit('editor').renderer.textToScreenCoordinates(%1, %2);"
                                                   "({x: p.pageX + 1, y: p.pageY + ace.edit('editor').renderer.lineHeight / 2})")
                                        .arg(row)
                                        .arg(column))
                                   .toMap();
        return QPoint(int(at.value("x").toDouble()), int(at.value("y").toDouble()));
    };
    const auto carets = [&] { return page(QStringLiteral("ace.edit('editor').selection.getAllRanges().length")).toInt(); };
    page(QStringLiteral("main.select_line(1, 1)"));
    const auto click = [&](Qt::KeyboardModifier modifier, QPoint at) {
        QTest::mouseMove(keysTarget, at);
        QTest::qWait(50);
        QTest::mouseClick(keysTarget, Qt::LeftButton, modifier, at);
    };
    page(QStringLiteral("window.__md = []; document.addEventListener('mousedown', function (e) { __md.push(e.clientX + ',' + e.clientY + ',' + e.ctrlKey + ',' + e.target.className); }, true)"));
    click(Qt::ControlModifier, pointAt(1, 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return page(QStringLiteral("ace.edit('editor').getCursorPosition().row")).toInt() == 1; }, 5000))
        << page(QStringLiteral("JSON.stringify({md: __md, c: ace.edit('editor').getCursorPosition()})")).toString().toStdString() << pointAt(1, 2).x() << "," << pointAt(1, 2).y();
    EXPECT_EQ(carets(), 1) << "Ctrl+click adds no caret";
    click(Qt::AltModifier, pointAt(0, 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return carets() == 2; }, 5000)) << "Alt+click adds a caret";

    // A window's key with no menu to take it (here no window at all; in a
    // window, Commit… while the Helper is off) changes nothing in the page:
    // the browser's own Ctrl+K deleted to the end of the line.
    page(QStringLiteral("main.select_line(1, 1)"));
    keysTarget->setFocus();
    for (const char *key : {"Ctrl+K", "Ctrl+L", "Ctrl+Shift+O"})
        QTest::keySequence(keysTarget, QKeySequence(QString::fromLatin1(key)));
    QTest::qWait(300);
    EXPECT_EQ(editorText(), "value = 1\nother = 2\n");
}

// The checkers' problems of the shown file appear in the page, in the gutter
// and under the text, and follow each new answer.
TEST_F(ACEWebViewTest, ProblemsOfTheShownFileAppearInTheGutterAndUnderTheText)
{
    playTheCheckers(*model);
    const QUrl url = put(QStringLiteral("checked.py"), "import os\nvalue = undefined_name\n");
    open(url);
    const QString path = url.toLocalFile();
    const QString other = put(QStringLiteral("other.py"), "x = 1\n").toLocalFile();
    workspaceParts(*model).toolResults.setDiagnostics({
        {QStringLiteral("1"), path, std::nullopt, 2, 9, QStringLiteral("error"), QStringLiteral("\"undefined_name\" is not defined"), {}},
        {QStringLiteral("2"), path, std::nullopt, 1, 8, QStringLiteral("warning"), QStringLiteral("Import \"os\" is not accessed"), {}},
        {QStringLiteral("3"), other, std::nullopt, 1, 1, QStringLiteral("error"), QStringLiteral("elsewhere"), {}},
    });
    const auto annotations = [&] {
        return page(QStringLiteral("ace.edit('editor').session.getAnnotations().map(function (a) { return a.row + ':' + a.column + ':' + a.type; })"
                                   ".sort().join(',')"))
            .toString();
    };
    const auto underlined = [&] {
        return page(QStringLiteral("var s = ace.edit('editor').session; var m = s.getMarkers(true); Object.keys(m)"
                                   ".filter(function (k) { return /quelbo-diagnostic/.test(m[k].clazz); })"
                                   ".map(function (k) { return m[k].clazz.split(' ').pop() + '=' + s.getTextRange(m[k].range); }).sort().join(',')"))
            .toString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return annotations() == QStringLiteral("0:7:warning,1:8:error"); }, 10000)) << annotations().toStdString();
    EXPECT_EQ(underlined(), QStringLiteral("quelbo-diagnostic-error=undefined_name,quelbo-diagnostic-warning=os"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return page(QStringLiteral("document.querySelectorAll('.ace_marker-layer .quelbo-diagnostic-error').length")).toInt() > 0;
    }, 10000)) << "the underline is drawn";

    // The server answers again: the file is clean now.
    workspaceParts(*model).toolResults.setDiagnostics({});
    EXPECT_TRUE(QTest::qWaitFor([&] { return annotations().isEmpty() && underlined().isEmpty(); }, 10000))
        << annotations().toStdString() << " / " << underlined().toStdString();
}

// While a save's check of the shown file runs, the page draws the marks of
// the check before faintly and says in a corner that a check runs; the note
// is the shown file's (each file of a switch shows its own), and the
// check's answer ends it.
TEST_F(ACEWebViewTest, ARunningCheckOfTheShownFileFadesItsMarksAndSaysSo)
{
    playTheCheckers(*model);
    const QUrl url = put(QStringLiteral("checked.py"), "value = undefined_name\n");
    const QUrl other = put(QStringLiteral("other.py"), "x = 1\n");
    open(url);
    workspaceParts(*model).toolResults.setDiagnostics({
        {QStringLiteral("1"), url.toLocalFile(), std::nullopt, 1, 9, QStringLiteral("error"), QStringLiteral("not defined"), {}},
    });
    // The note's text, or "-" while it is hidden, and the underline's strength.
    const auto shown = [&] {
        return page(QStringLiteral("var n = document.getElementById('check-note');"
                                   "var u = document.querySelector('.ace_marker-layer .quelbo-diagnostic');"
                                   "(n.offsetParent ? n.textContent : '-') + '|' + (u ? getComputedStyle(u).opacity : 'none')"))
            .toString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == QStringLiteral("-|1"); }, 10000)) << shown().toStdString();

    workspaceParts(*model).toolResults.beginFileCheck(other.toLocalFile());
    QTest::qWait(300);
    EXPECT_EQ(shown(), QStringLiteral("-|1")) << "another file's check";

    workspaceParts(*model).toolResults.beginFileCheck(url.toLocalFile());
    const QString checking = QStringLiteral("Checking checked.py\u2026|0.35");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == checking; }, 10000)) << shown().toStdString();
    // The note stays inside the page, clear of the pointer.
    EXPECT_EQ(page(QStringLiteral("var r = document.getElementById('check-note').getBoundingClientRect();"
                                  "r.left > 0 && r.bottom <= innerHeight && r.right <= innerWidth && r.left > innerWidth / 2"))
                  .toBool(),
              true);

    const auto switchTo = [&](const QUrl &target) {
        QSignalSpy loaded(view->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished);
        workspaceParts(*model).editorTabs.openFile(target);
        return QTest::qWaitFor([&] { return !loaded.isEmpty() && loaded.last().first().toUrl() == target; }, 30000);
    };
    ASSERT_TRUE(switchTo(other));
    // That file is checked too, and has no marks.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == QStringLiteral("Checking other.py\u2026|none"); }, 10000)) << shown().toStdString();
    ASSERT_TRUE(switchTo(url));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == checking; }, 10000)) << shown().toStdString();

    workspaceParts(*model).toolResults.endFileCheck(url.toLocalFile());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == QStringLiteral("-|1"); }, 10000)) << shown().toStdString();
}

// A switch to a file the page keeps is one page call: the read-only flag,
// the file's problems and the language state travel with it, since each
// call of its own would make the page draw the file again.
TEST_F(ACEWebViewTest, ASwitchToAKeptSessionIsOnePageCallCarryingFlagAndProblems)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QUrl stub = QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("builtins.pyi")));
    playTheCheckers(*model);
    {
        QFile out(stub.toLocalFile());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("def len(obj) -> int: ...\n");
    }
    const QUrl own = put(QStringLiteral("own.py"), "import os\nvalue = undefined_name\n");
    workspaceParts(*model).toolResults.setDiagnostics({
        {QStringLiteral("1"), own.toLocalFile(), std::nullopt, 2, 9, QStringLiteral("error"), QStringLiteral("not defined"), {}},
    });
    open(own);
    QuelboACEEditorCoordinator *coordinator = view->coordinator();
    const auto switchTo = [&](const QUrl &url) {
        QSignalSpy loaded(coordinator, &QuelboACEEditorCoordinator::documentLoadFinished);
        workspaceParts(*model).editorTabs.openFile(url);
        return QTest::qWaitFor([&] { return !loaded.isEmpty() && loaded.last().first().toUrl() == url; }, 30000);
    };
    ASSERT_TRUE(switchTo(stub));
    ASSERT_TRUE(switchTo(own));
    ASSERT_TRUE(switchTo(stub));
    QTest::qWait(300); // the calls that follow a load have arrived

    // From here on the page records every call the host makes of it.
    page(QStringLiteral("window.__calls = []; var depth = 0;"
                        "Object.keys(main).forEach(function (name) { var f = main[name]; main[name] = function () {"
                        "  __calls.push(name); depth++; try { return f.apply(this, arguments); } finally { depth--; } }; });"
                        "var e = ace.edit('editor'), setReadOnly = e.setReadOnly;"
                        "e.setReadOnly = function (on) { if (!depth) __calls.push('setReadOnly'); return setReadOnly.call(this, on); };"
                        "var R = ace.require('ace/range').Range; true"));
    const auto calls = [&] { return page(QStringLiteral("__calls.join(',')")).toString(); };
    const auto annotations = [&] {
        return page(QStringLiteral("ace.edit('editor').session.getAnnotations().map(function (a) { return a.row + ':' + a.type; }).join(',')"))
            .toString();
    };
    for (const auto &[url, readOnly, problems] : {std::tuple{own, false, QStringLiteral("1:error")}, std::tuple{stub, true, QString()},
                                                  std::tuple{own, false, QStringLiteral("1:error")}}) {
        page(QStringLiteral("__calls = []; true"));
        ASSERT_TRUE(switchTo(url)) << url.fileName().toStdString();
        QTest::qWait(300);
        EXPECT_EQ(calls(), QStringLiteral("show_document_session")) << url.fileName().toStdString();
        EXPECT_EQ(page(QStringLiteral("ace.edit('editor').getReadOnly()")).toBool(), readOnly) << url.fileName().toStdString();
        EXPECT_EQ(annotations(), problems) << url.fileName().toStdString();
    }
    EXPECT_EQ(view->coordinator(), coordinator);
}

// A soft-wrapped file shown again keeps its wrap until it is drawn, then
// follows the editor's width: a view resized while the file was away wraps
// it at the new width.
TEST_F(ACEWebViewTest, AKeptSessionShownAgainWrapsAtTheEditorsWidth)
{
    const QUrl wide = put(QStringLiteral("wide.py"), "x = '" + QByteArray(600, 'w') + "'\n");
    const QUrl other = put(QStringLiteral("other.py"), "y = 1\n");
    open(wide);
    QuelboACEEditorCoordinator *coordinator = view->coordinator();
    const auto switchTo = [&](const QUrl &url) {
        QSignalSpy loaded(coordinator, &QuelboACEEditorCoordinator::documentLoadFinished);
        workspaceParts(*model).editorTabs.openFile(url);
        return QTest::qWaitFor([&] { return !loaded.isEmpty() && loaded.last().first().toUrl() == url; }, 30000);
    };
    const QString limits = QStringLiteral("var e = ace.edit('editor'), r = e.renderer; e.session.getUseWrapMode() + ':' + e.session.getWrapLimit()"
                                          " + ':' + Math.floor((r.$size.scrollerWidth - 2 * r.$padding) / r.characterWidth)");
    const auto wrappedAtWidth = [&] {
        const QStringList parts = page(limits).toString().split(u':');
        return parts.size() == 3 && parts[0] == QStringLiteral("true") && parts[1] == parts[2];
    };
    ASSERT_TRUE(QTest::qWaitFor(wrappedAtWidth, 10000)) << page(limits).toString().toStdString();
    const int rowsBefore = page(QStringLiteral("ace.edit('editor').session.getScreenLength()")).toInt();
    ASSERT_TRUE(switchTo(other));
    view->resize(420, 420);
    ASSERT_TRUE(switchTo(wide));
    EXPECT_TRUE(QTest::qWaitFor(wrappedAtWidth, 10000)) << page(limits).toString().toStdString();
    EXPECT_GT(page(QStringLiteral("ace.edit('editor').session.getScreenLength()")).toInt(), rowsBefore) << "the narrower view wraps into more rows";
}

// A long soft-wrapped file shows before its wrap is laid out far below the
// view: a row placed before the user acts sits where the whole layout puts
// it, and the first key lays out the rest.
TEST_F(ACEWebViewTest, ALongWrappedFileLaysOutItsWrapBelowTheViewAtTheFirstKey)
{
    // Lines of one length, so that each wraps into as many rows as the first.
    QByteArray text;
    for (int line = 0; line < 2000; ++line)
        text += "v" + QByteArray::number(10000 + line) + " = '" + QByteArray(200, 'w') + "'\n";
    open(put(QStringLiteral("long.py"), text));
    const QString wrapped = QStringLiteral("var s = ace.edit('editor').session; s.getUseWrapMode() && s.getWrapLimit() > 0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return page(wrapped).toBool(); }, 10000));
    const int rows = page(QStringLiteral("ace.edit('editor').session.getRowLength(0)")).toInt();
    ASSERT_GE(rows, 2) << "the lines wrap";
    const QString length = QStringLiteral("ace.edit('editor').session.getScreenLength()");
    const QString far = QStringLiteral("ace.edit('editor').session.documentToScreenRow(1500, 0)");
    const int whole = 2000 * rows + 1; // and the empty line after the last break
    EXPECT_LT(page(length).toInt(), whole) << "the rows below were laid out before the first act";
    EXPECT_EQ(page(far).toInt(), 1500 * rows);

    page(QStringLiteral("ace.edit('editor').focus()"));
    QWidget *keys = view->webView()->focusProxy() ? view->webView()->focusProxy() : view->webView();
    QTest::keyClick(keys, Qt::Key_Right);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page(length).toInt() == whole; }, 10000)) << page(length).toInt();
    EXPECT_EQ(page(far).toInt(), 1500 * rows);
}

// Rename Symbol asks in the application's dialog, never the page's prompt,
// starting from the word at the caret.
TEST_F(ACEWebViewTest, RenameAsksInADialog)
{
    const QString before = "total = 1\nprint(total)\n\n# keep\nresult = total + 2\n";
    const QUrl url = put(QStringLiteral("rename.py"), before.toUtf8());
    open(url);
    QuelboACEEditorCoordinator *coordinator = view->coordinator();
    page(QStringLiteral("window.__prompts = 0; window.prompt = function () { __prompts++; return null; };"
                        "window.__renamed = []; main.rename_symbol_to = function (b, w) { __renamed.push([b, w]); return true; };"
                        "main.select_line(5, 11)"));
    QStringList asked;
    coordinator->askNewName = [&asked](const QString &word) {
        asked << word;
        return std::optional<QString>(QStringLiteral(" amount "));
    };
    workspaceParts(*model).editorBridge.performCommand(QStringLiteral("projectRenameSymbol"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page(QStringLiteral("__renamed.length")).toInt() == 1; }, 10000));
    EXPECT_EQ(asked, QStringList{QStringLiteral("total")}) << "the dialog starts from the word at the caret";
    const auto decoded = [&](const char *script) {
        return QString::fromUtf8(QByteArray::fromBase64(page(QString::fromLatin1(script)).toString().toLatin1()));
    };
    EXPECT_EQ(decoded("__renamed[0][0]"), QStringLiteral("amount"));
    EXPECT_EQ(decoded("__renamed[0][1]"), QStringLiteral("total")) << "the old name travels with the request";
    EXPECT_EQ(page(QStringLiteral("__prompts")).toInt(), 0) << "no page prompt";
    EXPECT_EQ(editorText(), before) << "nothing changes before the references are found";
}

// A rename over the shown file, a file open in a kept session of the page
// and a closed file, made from the references the language server found.
class ACEWebViewRenameTest : public ACEWebViewTest {
protected:
    void SetUp() override
    {
        ACEWebViewTest::SetUp();
        a = put(QStringLiteral("a.py"), QByteArray(aText));
        b = put(QStringLiteral("b.py"), QByteArray(bText));
        put(QStringLiteral("c.py"), QByteArray(cText));
        open(b);
        ASSERT_TRUE(switchTo(a));
        page(QStringLiteral("main.select_line(1, 8)")); // "def gre‸et"
    }
    bool switchTo(const QUrl &url)
    {
        QSignalSpy loaded(view->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished);
        workspaceParts(*model).editorTabs.openFile(url);
        return QTest::qWaitFor([&] { return !loaded.isEmpty() && loaded.last().first().toUrl() == url; }, 30000);
    }
    // The request as the page forms it for the text shown now.
    QuelboACEEditorCoordinator::LanguageRequest request()
    {
        QuelboACEEditorCoordinator::LanguageRequest asked;
        asked.feature = QStringLiteral("references");
        asked.fileURL = a;
        asked.projectURL = model->projectURL();
        asked.content = editorText();
        asked.renamedSymbol = QStringLiteral("greet");
        asked.renameTo = QStringLiteral("welcome");
        asked.revision = workspaceParts(*model).documentState.editorRevision();
        return asked;
    }
    void rename(const QuelboACEEditorCoordinator::LanguageRequest &asked, QList<QuelboHelperWire::LanguageDefinition> references)
    {
        QuelboACEEditorCoordinator::LanguageFeatureResult found;
        found.ok = true;
        found.references = std::move(references);
        await(view->coordinator()->presentLanguageResult(asked, found));
    }
    QuelboHelperWire::LanguageDefinition at(const QString &relative, qint64 line, qint64 column)
    {
        return {url(relative).toLocalFile(), std::nullopt, line, column};
    }
    QList<QuelboHelperWire::LanguageDefinition> openFileReferences()
    {
        return {at("a.py", 1, 5), at("a.py", 4, 7), at("b.py", 1, 15), at("b.py", 2, 1)};
    }
    QString caret() { return page(QStringLiteral("var c = ace.edit('editor').getCursorPosition(); c.row + ':' + c.column")).toString(); }
    bool hasUndo() { return page(QStringLiteral("ace.edit('editor').session.getUndoManager().hasUndo()")).toBool(); }
    QString hover() { return page(QStringLiteral("document.getElementById('hover').textContent")).toString(); }

    static constexpr const char *aText = "def greet():\n    return 1\n\nprint(greet())\n";
    static constexpr const char *bText = "from a import greet\ngreet()\n";
    static constexpr const char *cText = "import a\na.greet()\n";
    QUrl a, b;
};

TEST_F(ACEWebViewRenameTest, OpenSessionsChangeAsOneUndoStepAndClosedFilesOnDisk)
{
    // Unsaved typing in the shown file: the rename works on the editor's text.
    QSignalSpy reported(view->coordinator(), &QuelboACEEditorCoordinator::contentReported);
    page(QStringLiteral("var e = ace.edit('editor'); e.session.insert({row: 4, column: 0}, '# unsaved\\n'); main.select_line(1, 8);"));
    ASSERT_TRUE(reported.wait(10000));
    reported.clear();
    rename(request(), openFileReferences() << at("c.py", 2, 3));
    const QString shownBefore = QString::fromUtf8(aText) + QStringLiteral("# unsaved\n");
    const QString shownAfter = QStringLiteral("def welcome():\n    return 1\n\nprint(welcome())\n# unsaved\n");
    EXPECT_EQ(editorText(), shownAfter);
    EXPECT_EQ(caret(), QStringLiteral("0:7")) << "the caret keeps its place in the name";
    EXPECT_EQ(hover(), QStringLiteral("Renamed to welcome\n5 edits across 3 files"));
    EXPECT_EQ(read(QStringLiteral("a.py")), QByteArray(aText)) << "the shown file is edited, not written";
    EXPECT_EQ(read(QStringLiteral("b.py")), QByteArray("from a import welcome\nwelcome()\n"));
    EXPECT_EQ(read(QStringLiteral("c.py")), QByteArray("import a\na.welcome()\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reported.isEmpty(); }, 10000));
    EXPECT_EQ(await(workspaceParts(*model).editorBridge.currentText()).value_or(QString()), shownAfter) << "the edit reached the window";
    EXPECT_TRUE(workspaceParts(*model).documentState.isDirty());

    reported.clear();
    page(QStringLiteral("ace.edit('editor').undo()"));
    EXPECT_EQ(editorText(), shownBefore) << "one undo takes the whole rename back, not the typing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reported.isEmpty(); }, 10000));

    // The file open in a kept session shows the rename and undoes it in one step too.
    workspaceParts(*model).documentSaving.saveSelectedFile();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspaceParts(*model).documentState.isDirty(); }, 10000));
    ASSERT_TRUE(switchTo(b));
    EXPECT_EQ(editorText(), QStringLiteral("from a import welcome\nwelcome()\n"));
    ASSERT_TRUE(hasUndo()) << "the kept session took the edit; a fresh load has no undo";
    page(QStringLiteral("ace.edit('editor').undo()"));
    EXPECT_EQ(editorText(), QString::fromUtf8(bText));
    EXPECT_FALSE(hasUndo());
}

TEST_F(ACEWebViewRenameTest, AFailedWriteChangesNothing)
{
    // A name as long as a file name may be: the write's temporary file next
    // to it cannot be made, so its write fails after c.py's succeeded.
    const QString longName = QString(250, u'n') + QStringLiteral(".py");
    put(longName, QByteArray(cText));
    rename(request(), openFileReferences() << at("c.py", 2, 3) << at(longName, 2, 3));
    EXPECT_TRUE(hover().startsWith(QStringLiteral("Nothing was renamed. ") + longName + u':')) << hover().toStdString();
    EXPECT_EQ(editorText(), QString::fromUtf8(aText));
    EXPECT_FALSE(hasUndo());
    for (const auto &[name, text] : QList<std::pair<QString, const char *>>{{QStringLiteral("b.py"), bText}, {QStringLiteral("c.py"), cText}, {longName, cText}})
        EXPECT_EQ(read(name), QByteArray(text)) << name.toStdString();
    ASSERT_TRUE(switchTo(b));
    EXPECT_EQ(editorText(), QString::fromUtf8(bText));
    EXPECT_FALSE(hasUndo());
}

TEST_F(ACEWebViewRenameTest, TypingWhileTheReferencesWereSoughtStopsTheRename)
{
    const auto asked = request();
    QSignalSpy reported(view->coordinator(), &QuelboACEEditorCoordinator::contentReported);
    page(QStringLiteral("ace.edit('editor').session.insert({row: 0, column: 0}, '# new first line\\n')"));
    ASSERT_TRUE(reported.wait(10000));
    rename(asked, openFileReferences() << at("c.py", 2, 3));
    EXPECT_TRUE(model->errorMessage().has_value() && model->errorMessage()->startsWith(QStringLiteral("Nothing was renamed")));
    EXPECT_EQ(editorText(), QStringLiteral("# new first line\n") + QString::fromUtf8(aText));
    for (const auto &[name, text] : QList<std::pair<QString, const char *>>{{QStringLiteral("b.py"), bText}, {QStringLiteral("c.py"), cText}})
        EXPECT_EQ(read(name), QByteArray(text)) << name.toStdString();
}

// Quick Documentation arrives as Markdown and is drawn as such; nothing in a
// docstring adds markup of its own.
TEST_F(ACEWebViewTest, QuickDocumentationIsDrawnFromMarkdownWithoutTheTextsOwnMarkup)
{
    open(put(QStringLiteral("docs.py"), "x = 1\n"));
    await(view->coordinator()->showProjectHover(
        QStringLiteral("```python\ndef clamp(value: int) -> int\n```\n---\nReturns `value` kept **between** the *bounds*.\n\n"
                       "<img src=x onerror=\"window.__ran = 1\"> [docs](https://example.invalid)")));
    const auto count = [&](const char *selector) {
        return page(QStringLiteral("document.querySelectorAll('#hover %1').length").arg(QLatin1String(selector))).toInt();
    };
    EXPECT_EQ(count("pre code"), 1);
    EXPECT_EQ(page(QStringLiteral("document.querySelector('#hover pre code').textContent")).toString(), QStringLiteral("def clamp(value: int) -> int"));
    EXPECT_EQ(count("p code"), 1);
    EXPECT_EQ(count("strong"), 1);
    EXPECT_EQ(count("em"), 1);
    EXPECT_EQ(count("img"), 0) << "markup in the text stays text";
    EXPECT_EQ(count("a"), 0);
    const QString shown = page(QStringLiteral("document.getElementById('hover').textContent")).toString();
    EXPECT_FALSE(shown.contains(QStringLiteral("```")) || shown.contains(QStringLiteral("**"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("<img src=x"))) << shown.toStdString();
    EXPECT_FALSE(page(QStringLiteral("!!window.__ran")).toBool());
}

TEST_F(ACEWebViewTest, StubsAndWindowedScriptsAreShownAsPython)
{
    open(put(QStringLiteral("builtins.pyi"), "def print(*values: object) -> None: ...\n"));
    // The page loads a mode's script before it switches to it, so the mode follows the text a moment later.
    const auto mode = [&] { return page(QStringLiteral("ace.edit('editor').getSession().getMode().$id")).toString(); };
    (void)QTest::qWaitFor([&] { return mode() == QStringLiteral("ace/mode/python"); }, 10000);
    EXPECT_EQ(mode(), QStringLiteral("ace/mode/python"));
    for (const char *path : {"/p/app.pyw", "/p/x.PYI", "/p/x.py"})
        EXPECT_EQ(page(QStringLiteral("main.mode_for_path('%1')").arg(QLatin1String(path))).toString(), QStringLiteral("ace/mode/python")) << path;
    EXPECT_EQ(page(QStringLiteral("main.mode_for_path('/p/notes.txt')")).toString(), QStringLiteral("ace/mode/text"));
}

// Typed one key at a time, as the keyboard sends it, with the editor's
// automatic pairing of quotes and brackets on.
TEST_F(ACEWebViewTest, TypingAClosingQuoteStepsOverThePairedOneInEveryKindOfString)
{
    open(put(QStringLiteral("quotes.py"), ""));
    const struct {
        const char *typed;
        const char *expected;
    } cases[] = {
        {"w = f\"{a}\"", "w = f\"{a}\""},
        {"w = f'{a!r:>{width}} and {{b}}'", "w = f'{a!r:>{width}} and {{b}}'"},
        {"w = rf\"{a}\"", "w = rf\"{a}\""},
        {"w = \"{a}\"", "w = \"{a}\""},
        {"w = \"abc\"", "w = \"abc\""},
        {"w = f\"x\"", "w = f\"x\""},
    };
    for (const auto &c : cases) {
        page(QStringLiteral("var e = ace.edit('editor'); e.setValue('', -1); e.focus();"));
        for (const QChar character : QString::fromUtf8(c.typed))
            page(QStringLiteral("ace.edit('editor').execCommand('insertstring', %1)")
                     .arg(character == u'\'' ? QStringLiteral("\"'\"") : QStringLiteral("'") + character + u'\''));
        EXPECT_EQ(editorText().toStdString(), c.expected) << "typed " << c.typed;
    }
}

TEST_F(ACEWebViewTest, AnUnreadableFileLeavesAnEmptyEditorThatCannotBeSaved)
{
    open(put(QStringLiteral("first.py"), "previous = True\n"));
    const QUrl missing = url(QStringLiteral("missing.py"));
    workspaceParts(*model).editorTabs.openFile(missing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == missing; }, 10000));
    // The window's new editor for the newly selected file.
    view = std::make_unique<QuelboACEWebView>(editorModelsOf(*model));
    view->resize(700, 420);
    view->show();
    QSignalSpy failed(view->coordinator(), &QuelboACEEditorCoordinator::documentLoadFailed);
    ASSERT_TRUE(failed.wait(60000));
    ASSERT_TRUE(model->errorMessage().has_value());
    EXPECT_EQ(*model->errorMessage(), QStringLiteral("The file \u201cmissing.py\u201d couldn\u2019t be opened. No such file or directory"));
    EXPECT_EQ(editorText(), "") << "never the previous file's text";
    EXPECT_TRUE(page(QStringLiteral("ace.edit('editor').getReadOnly()")).toBool());
    auto content = await(workspaceParts(*model).editorBridge.currentText());
    ASSERT_FALSE(content.has_value()) << "nothing can read the document to save it";
    EXPECT_EQ(content.error(), QuelboEditorError::editorUnavailable());
    EXPECT_FALSE(await(workspaceParts(*model).editorBridge.replaceContentUndoable(QStringLiteral("typed"))).has_value());
    workspaceParts(*model).documentSaving.saveSelectedFile();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !workspaceParts(*model).documentSaving.isSaving(); }, 10000));
    EXPECT_FALSE(QFileInfo::exists(missing.toLocalFile())) << "the save wrote nothing";
    model->setErrorMessage(std::nullopt);
    QTest::qWait(100);
    EXPECT_FALSE(model->errorMessage().has_value()) << "asking again for the same file does not retry";
}

// A named pipe in the project is refused with what it is, never opened: the
// editor does not wait for a writer.
TEST_F(ACEWebViewTest, APipeIsRefusedWithoutWaiting)
{
    SpecialEntries special(projectPath);
    ASSERT_TRUE(special.made());
    // Were the editor to wait on the pipe, it goes on after a while and the test fails instead of hanging.
    std::jthread watchdog([&special](std::stop_token stop) {
        for (int i = 0; i < 300 && !stop.stop_requested(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!stop.stop_requested())
            special.release();
    });
    const QUrl pipe = url(QStringLiteral("pipe.py"));
    openInModel(pipe);
    view = std::make_unique<QuelboACEWebView>(editorModelsOf(*model));
    view->show();
    QSignalSpy failed(view->coordinator(), &QuelboACEEditorCoordinator::documentLoadFailed);
    ASSERT_TRUE(failed.wait(60000));
    ASSERT_TRUE(model->errorMessage().has_value());
    EXPECT_EQ(*model->errorMessage(),
              QStringLiteral("The file \u201cpipe.py\u201d couldn\u2019t be opened. It is a named pipe, not a file Quelbo can open."));
    EXPECT_FALSE(await(workspaceParts(*model).editorBridge.currentText()).has_value()) << "nothing can be saved over it";
}

TEST_F(ACEWebViewTest, AppearancePushesACopyOfTheSettings)
{
    QuelboEditorSettings settings = QuelboEditorSettingsStore::shared().settings();
    settings.themePref.themeCssLight = QStringLiteral("ace/theme/github");
    settings.isDark = false;
    settings.themeCss.clear();
    QuelboEditorSettingsStore::shared().setSettings(settings);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(20, 20, 24));
    open(put(QStringLiteral("look.py"), "x = 1\n"));
    view->setPalette(dark);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page(QStringLiteral("ace.edit('editor').getTheme()")).toString() != "ace/theme/github"; }, 10000));
    EXPECT_FALSE(QuelboEditorSettingsStore::shared().settings().isDark) << "the shared settings are never written";
    EXPECT_TRUE(QuelboEditorSettingsStore::shared().settings().themeCss.isEmpty());
}

// A new font size keeps the line at the top of the view where the user was reading.
TEST_F(ACEWebViewTest, AFontSizeChangeKeepsTheTopLine)
{
    QByteArray lines;
    for (int i = 1; i <= 400; ++i)
        lines += "line_" + QByteArray::number(i) + " = " + QByteArray::number(i) + "\n";
    open(put(QStringLiteral("long.py"), lines));
    const QuelboEditorSettings original = QuelboEditorSettingsStore::shared().settings();
    const auto topRow = [&] { return page(QStringLiteral("ace.edit('editor').renderer.getFirstFullyVisibleRow()")).toInt(); };
    page(QStringLiteral("var e = ace.edit('editor'); e.session.setScrollTop(150 * e.renderer.lineHeight); true"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return topRow() == 150; }, 10000)) << topRow();
    for (const int size : {original.fontSize + 6, original.fontSize})
    {
        SCOPED_TRACE(size);
        QuelboEditorSettings settings = QuelboEditorSettingsStore::shared().settings();
        settings.fontSize = size;
        const double lineHeight = page(QStringLiteral("ace.edit('editor').renderer.lineHeight")).toDouble();
        QuelboEditorSettingsStore::shared().setSettings(settings);
        // Drawn at the new size: the layer's line height is the renderer's.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return page(QStringLiteral("var r = ace.edit('editor').renderer; r.lineHeight != %1 && r.layerConfig.lineHeight == r.lineHeight")
                            .arg(lineHeight))
                .toBool();
        }, 10000)) << "the page kept its font size";
        EXPECT_EQ(topRow(), 150);
    }
    QuelboEditorSettingsStore::shared().setSettings(original);
}

TEST_F(ACEWebViewTest, TheLightAppearanceShowsALightPageAndTheDarkOneTheMidnightOverlay)
{
    const AppearanceRestorer restorer;
    QuelboThemeManager::shared().applyTheme(QuelboAppTheme::midnight);
    QuelboEditorSettings settings = QuelboEditorSettingsStore::shared().settings();
    settings.themePref.themeCssLight = QStringLiteral("ace/theme/chrome");
    QuelboEditorSettingsStore::shared().setSettings(settings);
    open(put(QStringLiteral("light.py"), "print('light')\n"));
    ASSERT_FALSE(view->isDarkAppearance());
    const QString background = QStringLiteral("getComputedStyle(document.querySelector('.ace_scroller')).backgroundColor");
    const QString style = QStringLiteral("document.getElementById('quelbo-iteration-nine-theme').textContent");
    EXPECT_TRUE(QTest::qWaitFor([&] { return page(background).toString() == "rgb(255, 255, 255)"; }, 10000))
        << page(background).toString().toStdString() << ": the light theme's own white page";
    EXPECT_FALSE(page(style).toString().contains("#171D1F"));

    QPalette dark;
    dark.setColor(QPalette::Window, QColor(20, 20, 24));
    view->setPalette(dark);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page(background).toString() == "rgb(23, 29, 31)"; }, 10000))
        << page(background).toString().toStdString() << ": the dark appearance lays the overlay over the page";

    view->setPalette(QPalette());
    EXPECT_TRUE(QTest::qWaitFor([&] { return page(background).toString() == "rgb(255, 255, 255)"; }, 10000))
        << page(background).toString().toStdString() << ": back to light, the overlay goes";
    EXPECT_EQ(page(QStringLiteral("ace.edit('editor').getTheme()")).toString(), "ace/theme/chrome");
}

// Each file gets a new page. In the dark appearance no frame of it may be
// light: the engine's background is the editor theme's own colour before
// anything loads, and the editor shows nothing until its dark theme is there
// (it starts in the stock light theme, which would show the file on white).
TEST_F(ACEWebViewTest, ANewPageInTheDarkAppearanceNeverPaintsALightFrame)
{
    struct Case {
        QuelboAppTheme appTheme;
        QColor editorBackground;
    };
    const QList<Case> cases{
        {QuelboAppTheme::obsidian, QColor(0x28, 0x2a, 0x36)}, // the dracula theme's own colour
        {QuelboAppTheme::midnight, QColor(0x17, 0x1d, 0x1f)}, // the overlay's colour
    };
    const AppearanceRestorer restorer;
    const QUrl file = put(QStringLiteral("night.py"), "print('night')\n");
    openInModel(file);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(20, 20, 24));
    const QString probe = QStringLiteral(
        "(function(){var s=getComputedStyle(document.getElementById('editor'));"
        "return [s.opacity, s.backgroundColor,"
        "document.documentElement.classList.contains('quelbo-dark')];})()");
    const auto isDarkColour = [](const QString &css) {
        static const QRegularExpression rgb(QStringLiteral("^rgba?\\((\\d+), (\\d+), (\\d+)"));
        const auto match = rgb.match(css);
        return match.hasMatch()
               && QColor(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()).lightnessF() < 0.4;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.appTheme));
        QuelboThemeManager::shared().applyTheme(c.appTheme);
        QWidget window;
        window.setPalette(dark);
        window.resize(600, 300);
        auto *editor = new QuelboACEWebView(editorModelsOf(*model), &window);
        editor->resize(600, 300);
        ASSERT_TRUE(editor->isDarkAppearance());
        EXPECT_EQ(editor->webView()->page()->backgroundColor(), c.editorBackground) << "before anything loads";
        QSignalSpy pageLoaded(editor->webView()->page(), &QWebEnginePage::loadFinished);
        QSignalSpy documentLoaded(editor->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished);
        window.show();
        ASSERT_TRUE(pageLoaded.wait(60000));
        // Sampled from the page's first moments until the file is in: the
        // editor is either still transparent or already dark.
        int samples = 0;
        QVariantList state;
        do {
            state = await(editor->coordinator()->evaluate(probe)).value_or(QVariant()).toList();
            ASSERT_EQ(state.size(), 3);
            EXPECT_TRUE(state[0].toString() == "0" || isDarkColour(state[1].toString()))
                << "a visible editor on " << state[1].toString().toStdString() << " at sample " << samples;
            EXPECT_TRUE(state[2].toBool()) << "the page knows it is dark from the start";
            ++samples;
        } while (documentLoaded.isEmpty() && samples < 2000);
        ASSERT_TRUE(documentLoaded.size() == 1 || documentLoaded.wait(30000));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                state = await(editor->coordinator()->evaluate(probe)).value_or(QVariant()).toList();
                return state.size() == 3 && state[0].toString() == "1" && isDarkColour(state[1].toString());
            },
            10000))
            << "the editor shows once its theme is in";
        const QColor painted = editor->webView()->page()->backgroundColor();
        EXPECT_EQ(state[1].toString(), QStringLiteral("rgb(%1, %2, %3)").arg(painted.red()).arg(painted.green()).arg(painted.blue()))
            << "the engine's background is the colour the editor paints";
    }
}

// A theme file that never loads (a misspelt name in the settings) must not
// keep the editor hidden.
TEST_F(ACEWebViewTest, AThemeThatNeverLoadsStillShowsTheEditor)
{
    const AppearanceRestorer restorer;
    QuelboThemeManager::shared().applyTheme(QuelboAppTheme::midnight);
    QuelboEditorSettings settings = QuelboEditorSettingsStore::shared().settings();
    settings.themePref.themeCssDark = QStringLiteral("ace/theme/no_such_theme");
    QuelboEditorSettingsStore::shared().setSettings(settings);
    openInModel(put(QStringLiteral("lost.py"), "x = 1\n"));
    QWidget window;
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(20, 20, 24));
    window.setPalette(dark);
    auto *editor = new QuelboACEWebView(editorModelsOf(*model), &window);
    window.show();
    QSignalSpy documentLoaded(editor->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished);
    ASSERT_TRUE(documentLoaded.wait(60000));
    const QString opacity = QStringLiteral("getComputedStyle(document.getElementById('editor')).opacity");
    EXPECT_TRUE(QTest::qWaitFor([&] { return await(editor->coordinator()->evaluate(opacity)).value_or(QVariant()).toString() == "1"; }, 15000));
    EXPECT_EQ(await(editor->coordinator()->evaluate(QStringLiteral("ace.edit('editor').getValue()"))).value_or(QVariant()).toString(), "x = 1\n");
}

// A translucent page makes the engine draw its surface above every sibling
// widget, so the window's overlays (the navigation palette and its dimmed
// layer) would disappear behind the editor on a real screen.
TEST_F(ACEWebViewTest, TheEngineSurfaceStacksUnderTheWindowsOverlaysInBothAppearances)
{
    open(put(QStringLiteral("overlay.py"), "x = 1\n"));
    auto *web = view->findChild<QWebEngineView *>();
    ASSERT_NE(web, nullptr);
    const auto check = [&](const char *appearance) {
        EXPECT_EQ(web->page()->backgroundColor().alpha(), 255) << appearance;
        ASSERT_NE(web->focusProxy(), nullptr) << "the engine's drawing surface";
        for (QWidget *child : web->findChildren<QWidget *>())
            EXPECT_FALSE(child->testAttribute(Qt::WA_AlwaysStackOnTop)) << appearance << ": " << child->metaObject()->className();
    };
    check("light");
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(20, 20, 24));
    view->setPalette(dark);
    check("dark");
}

TEST_F(EditorModelTest, PageMessagesReachTheModel)
{
    const QUrl fileURL = put(QStringLiteral("events.md"), "a\nb\nc\n");
    openInModel(fileURL);
    QuelboACEEditorCoordinator coordinator(editorModelsOf(*model));
    coordinator.handleScriptMessage(QStringLiteral("msg"), QVariantMap{{"breakpoint_toggled", QVariantMap{{"line", 2.0}}}});
    EXPECT_EQ(workspaceParts(*model).bookmarksModel.breakpointLines(fileURL), QList<qint64>{2});
    coordinator.handleScriptMessage(QStringLiteral("msg"), QVariantMap{{"breakpoint_toggled", QVariantMap{}}});
    EXPECT_EQ(workspaceParts(*model).bookmarksModel.breakpointLines(fileURL), QList<qint64>{2}) << "without a line nothing is toggled";

    const QVariantMap status{{"line", 4}, {"column", 2}, {"lineEnding", "LF"}, {"usesSpaces", true}, {"tabSize", 4}};
    coordinator.handleScriptMessage(QStringLiteral("msg"), QVariantMap{{"editor_status", status}});
    EXPECT_EQ(workspaceParts(*model).documentState.editorStatus(), (QuelboEditorCaretStatus{4, 2, "LF", true, 4}));
    QVariantMap partial = status;
    partial.remove("tabSize");
    partial["line"] = 9;
    coordinator.handleScriptMessage(QStringLiteral("msg"), QVariantMap{{"editor_status", partial}});
    EXPECT_EQ(workspaceParts(*model).documentState.editorStatus().line, 4) << "a status without tabSize keeps the previous one";

    coordinator.handleScriptMessage(QStringLiteral("log"), QVariant(5));
    coordinator.requestDocument(fileURL, true);
    EXPECT_FALSE(coordinator.loadedURL.has_value()) << "nothing loads before the page is ready";
    coordinator.handleScriptMessage(QStringLiteral("msg"), QVariantMap{{"doc_ready", true}});
    EXPECT_TRUE(coordinator.documentReady);
    EXPECT_EQ(coordinator.loadedURL, fileURL) << "doc_ready starts the load of the selected file";
}

// A loaded document pushes the project's language state to the page, asking
// the Helper on the client's workers. The editor and the window may go while
// that ask is still out: it ends against no editor, and the client it uses is
// not taken down under it.
TEST_F(EditorModelTest, EditorAndWindowGoWhileTheLanguagePushAsksTheHelper)
{
    // A Helper slow to answer, so the ask is still out when the test ends.
    fake.route("GET", "/v1/status", FakeHelper::Response{200, R"({"ok":true,"authenticated":true,"version":"0.9.0"})", 500});
    const QUrl fileURL = put(QStringLiteral("late.py"), "x = 1\n");
    openInModel(fileURL);
    fake.clearRequests();
    {
        QuelboACEEditorCoordinator coordinator(editorModelsOf(*model));
        QSignalSpy loaded(&coordinator, &QuelboACEEditorCoordinator::documentLoadFinished);
        coordinator.requestDocument(fileURL, false);
        coordinator.handleScriptMessage(QStringLiteral("msg"), QVariantMap{{"doc_ready", true}});
        QTRY_COMPARE(loaded.size(), 1);
        ASSERT_TRUE(fake.waitForRequests(1)) << "the push asks for the Helper's status";
    }
    model.reset();
}

TEST_F(ACEWebViewTest, RoutedShortcutsGoToTheMenuAndViewModeKeysNeverReachThePage)
{
    QMainWindow window;
    openInModel(put(QStringLiteral("keys.py"), "one\ntwo\n"));
    auto *editor = new QuelboACEWebView(editorModelsOf(*model));
    window.setCentralWidget(editor);
    int duplicated = 0;
    auto *duplicate = new QAction(QStringLiteral("Duplicate"), &window);
    duplicate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    QObject::connect(duplicate, &QAction::triggered, [&] { ++duplicated; });
    window.addAction(duplicate);
    window.resize(600, 300);
    window.show();
    QSignalSpy loaded(editor->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished);
    ASSERT_TRUE(loaded.wait(60000));
    auto evaluate = [&](const QString &script) {
        auto result = await(editor->coordinator()->evaluate(script));
        return result ? *result : QVariant();
    };
    evaluate(QStringLiteral("window.__keys = 0; document.addEventListener('keydown', function (e) { if (['Control', 'Alt', 'Shift', 'Meta'].indexOf(e.key) < 0) __keys++; }, true);"
                            "ace.edit('editor').focus()"));
    QWidget *target = editor->webView()->focusProxy();
    ASSERT_NE(target, nullptr);
    target->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(target, Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return duplicated == 1; }, 5000)) << "the menu's shortcut ran";
    QTest::keyClick(target, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(target, Qt::Key_X);
    EXPECT_TRUE(QTest::qWaitFor([&] { return evaluate(QStringLiteral("__keys")).toInt() >= 1; }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(evaluate(QStringLiteral("__keys")).toInt(), 1) << "only the plain key reached the page";
    EXPECT_EQ(evaluate(QStringLiteral("ace.edit('editor').getValue()")).toString().count("one"), 1) << "Ctrl+D did not act in the page";
}

// Keys typed while a large file is on its way to the page: before, they went
// into the text the new document replaced, and Ctrl+S refused ("not ready").
// Now they are applied once it shows, the save waits for them, and the view
// shows the caret's line (every 50th line wraps, so the rows the view counts
// differ from the file's lines).
TEST_F(ACEWebViewTest, KeysAndASaveWhileALargeFileLoadsAreKeptAndTheViewFollowsTheCaret)
{
    QString text;
    for (int line = 1; line <= 100'000; ++line)
        text += line % 50 == 0 ? QStringLiteral("note_%1 = '%2'\n").arg(line).arg(QString(180, u'w'))
                               : QStringLiteral("value_%1 = %1\n").arg(line);
    const QUrl url = put(QStringLiteral("big.py"), text.toUtf8());
    QMainWindow window;
    openInModel(url);
    auto *editor = new QuelboACEWebView(editorModelsOf(*model));
    window.setCentralWidget(editor);
    auto *save = new QAction(QStringLiteral("Save"), &window);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QObject::connect(save, &QAction::triggered, [&] { workspaceParts(*model).documentSaving.saveSelectedFile(); });
    window.addAction(save);
    window.resize(700, 420);
    QSignalSpy loaded(editor->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished);
    // Opened at its first line, as a file named on the command line is: the
    // page's move there must not undo the keys.
    editor->coordinator()->reveal(url, 1, 1, 0);
    window.show();
    editor->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // To whichever widget has the keyboard, as the window system sends them.
    const auto type = [](auto key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key, modifiers);
    };
    // "val" is the start of many of the file's words: the list that opens
    // by itself while typing must not take the Return typed after it.
    type(Qt::Key_End, Qt::ControlModifier);
    for (const char key : {'v', 'a', 'l'})
        type(key);
    type(Qt::Key_Return);
    type('Q');
    type(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(loaded.isEmpty()) << "the keys came after the document; the test shows nothing";

    QFile file(url.toLocalFile());
    const QByteArray typed = "val\nQ";
    EXPECT_TRUE(QTest::qWaitFor([&] { return file.size() >= text.toUtf8().size() + typed.size(); }, 60000)) << "no save";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved == text.toUtf8() + typed) << "the keys typed before the save are in the file, which begins "
                                                << saved.left(24).toStdString() << " and ends " << saved.right(24).toStdString();
    EXPECT_FALSE(model->errorMessage().has_value()) << model->errorMessage().value_or(QString()).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !workspaceParts(*model).documentState.isDirty(); }, 10000)) << "the save is not told";
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).documentState.editorStatus().line == 100'002; }, 10000));
    auto evaluate = [&](const QString &script) {
        auto result = await(editor->coordinator()->evaluate(script));
        return result ? *result : QVariant();
    };
    const QString visible = QStringLiteral("(function () { var r = ace.edit('editor').renderer;"
                                           " return r.getFirstVisibleRow() + '-' + r.getLastVisibleRow(); })()");
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QStringList rows = evaluate(visible).toString().split(u'-');
        return rows.size() == 2 && rows[0].toInt() <= 100'001 && rows[1].toInt() >= 100'001;
    }, 10000)) << "the view shows rows " << evaluate(visible).toString().toStdString() << ", not the caret's 100001";
}

TEST_F(ACEWebViewTest, ClosingTheWindowWhilePageCallsAreUnderwayIsSafe)
{
    openInModel(put(QStringLiteral("closing.py"), "x = 1\n"));
    for (const bool whileLoading : {true, false}) {
        auto window = std::make_unique<QMainWindow>();
        auto *editor = new QuelboACEWebView(editorModelsOf(*model));
        window->setCentralWidget(editor);
        window->resize(500, 300);
        window->show();
        QuelboACEEditorCoordinator *coordinator = editor->coordinator();
        // The page's ready message starts the document's load at once: its
        // script is on its way when the window goes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator->documentReady; }, 60000));
        if (!whileLoading) {
            QSignalSpy loaded(coordinator, &QuelboACEEditorCoordinator::documentLoadFinished);
            ASSERT_TRUE(loaded.wait(30000));
            coordinator->syncDecorations();
            coordinator->setBreakpointLines({1});
        }
        QPointer<QWebEngineView> inner = editor->webView();
        window.reset();
        EXPECT_TRUE(inner.isNull());
        QTest::qWait(50); // replies arriving after the window went find nothing to call
        EXPECT_EQ(workspaceParts(*model).editorBridge.coordinator(), nullptr);
    }
}

} // namespace

// The editor's context menu keeps editing commands only: the browser's page
// commands (Reload would drop the editor's state) go, with the separators
// they leave at an end or doubled.
TEST(ACEWebViewContextMenu, KeepsEditingCommandsOnly)
{
    using A = QWebEnginePage::WebAction;
    constexpr A separator = A::NoWebAction;
    struct Case {
        const char *name;
        QList<A> offered;
        QList<A> kept;
    };
    const QList<Case> cases{
        {"page commands only", {A::Back, A::Forward, A::Reload, separator, A::SavePage, separator, A::ViewSource}, {}},
        {"editing with page commands around",
         {A::Back, A::Forward, A::Reload, separator, A::Undo, A::Redo, separator, A::Cut, A::Copy, A::Paste, separator,
          A::SelectAll, separator, A::ViewSource},
         {A::Undo, A::Redo, separator, A::Cut, A::Copy, A::Paste, separator, A::SelectAll}},
        {"editing only", {A::Cut, A::Copy, A::Paste, separator, A::SelectAll},
         {A::Cut, A::Copy, A::Paste, separator, A::SelectAll}},
    };
    QuelboACEKeyRoutingWebView view;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMenu menu;
        for (const A a : c.offered) {
            if (a == separator)
                menu.addSeparator();
            else
                menu.addAction(view.pageAction(a));
        }
        QuelboAceWebViewBase::keepEditingActions(menu, view);
        QList<A> kept;
        for (QAction *item : menu.actions()) {
            A found = separator;
            if (!item->isSeparator())
                for (const A a : c.offered)
                    if (a != separator && view.pageAction(a) == item)
                        found = a;
            kept.append(found);
        }
        EXPECT_EQ(kept, c.kept);
    }
}

// The caret blinks while the user works and holds still once nothing has
// happened for a while: a window left open draws no frames for it. A key
// sets it blinking again.
TEST_F(ACEWebViewTest, TheCaretStopsBlinkingWhileNothingHappensAndBlinksAgainAtAKey)
{
    open(put(QStringLiteral("main.py"), "x = 1\n"));
    view->activateWindow();
    QApplication::setActiveWindow(view.get());
    QWidget *keys = view->webView()->focusProxy() ? view->webView()->focusProxy() : view->webView();
    keys->setFocus();
    page(QStringLiteral("ace.edit('editor').focus()"));
    const auto blinking = [&] {
        return page(QStringLiteral("ace.edit('editor').renderer.$cursorLayer.element.classList.contains('ace_animate-blinking')"))
            .toBool();
    };
    ASSERT_TRUE(QTest::qWaitFor(blinking, 5000)) << "a focused editor's caret blinks";
    // Nothing happens for a while (ten seconds, as desktop text fields do).
    EXPECT_TRUE(QTest::qWaitFor([&] { return !blinking(); }, 20000));
    EXPECT_TRUE(page(QStringLiteral("ace.edit('editor').isFocused()")).toBool()) << "the caret rests, still shown";
    QTest::qWait(1500);
    EXPECT_FALSE(blinking()) << "a redraw does not set it blinking again";

    QTest::keyClick(keys, Qt::Key_End);
    EXPECT_TRUE(QTest::qWaitFor(blinking, 5000));
}

// A page that just opened works out the tokens of the rows it draws only:
// the rest of a long file waits for the user's first act, then all of it is
// worked out, a string opened above the screen colouring the rows below it.
TEST_F(ACEWebViewTest, TheRowsNotDrawnAreTokenizedOnlyOnceTheUserActs)
{
    QString text = QStringLiteral("TEXT = \"\"\"\n");
    for (int line = 0; line < 3000; ++line)
        text += QStringLiteral("line %1 of the text\n").arg(line);
    text += QStringLiteral("\"\"\"\nvalue = 1\n");
    open(put(QStringLiteral("long.py"), text.toUtf8()));
    // How many rows have their tokens, and the type of the last line's first one.
    const auto tokenized = [&] {
        return page(QStringLiteral("var t = ace.edit('editor').session.bgTokenizer;"
                                   "t.lines.filter(function (l) { return l; }).length + '|' + "
                                   "(t.lines[3002] ? t.lines[3002][0].type : '-')"))
            .toString();
    };
    // The tokenizer's first slice would have run 0.7 s after the load.
    QTest::qWait(2000);
    const QStringList before = tokenized().split(u'|');
    ASSERT_EQ(before.size(), 2);
    EXPECT_LT(before[0].toInt(), 200) << "rows tokenized before any act";
    EXPECT_EQ(before[1], QStringLiteral("-"));

    QWidget *keys = view->webView()->focusProxy() ? view->webView()->focusProxy() : view->webView();
    QTest::keyClick(keys, Qt::Key_Right);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tokenized().startsWith(QStringLiteral("3004|")); }, 20000)) << tokenized().toStdString();
    EXPECT_EQ(tokenized(), QStringLiteral("3004|identifier")) << "the row after the string is code";
}

namespace {

// Where a place of the text is on the page, in the view's coordinates.
QPoint pagePoint(const QVariant &coordinates)
{
    const QVariantMap at = coordinates.toMap();
    return {int(at.value("x").toDouble()), int(at.value("y").toDouble())};
}

QMenu *openMenu()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *menu = qobject_cast<QMenu *>(widget); menu && menu->isVisible())
            return menu;
    return nullptr;
}

} // namespace

// A right-click in the text opens the editor's menu, the native editor's
// commands, enabled as the text allows; none of the browser's.
TEST_F(ACEWebViewTest, ARightClickOpensTheEditorsOwnMenu)
{
    open(put(QStringLiteral("menu.py"), "first = 1\nsecond = 2\n"));
    QWidget *mouse = view->webView()->focusProxy() ? view->webView()->focusProxy() : view->webView();
    const QPoint word = pagePoint(page(QStringLiteral(
        "var e = ace.edit('editor'); var p = e.renderer.textToScreenCoordinates(1, 2); var r = e.container.getBoundingClientRect();"
        "({x: p.pageX + 2, y: p.pageY + e.renderer.lineHeight / 2})")));
    const auto menuTexts = [] {
        QStringList texts;
        for (QAction *action : openMenu()->actions())
            texts << (action->isSeparator() ? QStringLiteral("|") : action->text() + (action->isEnabled() ? "" : " (off)"));
        return texts;
    };
    QTest::mouseClick(mouse, Qt::RightButton, {}, word);
    ASSERT_TRUE(QTest::qWaitFor([] { return openMenu() != nullptr; }, 10000)) << "no menu opened";
    EXPECT_EQ(menuTexts(), (QStringList{"Undo (off)", "Redo (off)", "|", "Cut (off)", "Copy (off)", "Paste", "Delete (off)", "|",
                                        "Select All"}));
    QAction *selectAll = openMenu()->actions().last();
    openMenu()->close();
    selectAll->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return page(QStringLiteral("ace.edit('editor').getSelectedText()")).toString() == "first = 1\nsecond = 2\n"; }, 10000));

    // With a selection and an edit to undo.
    page(QStringLiteral("var e = ace.edit('editor'); e.insert('x'); e.selection.selectLine(); true"));
    QTest::mouseClick(mouse, Qt::RightButton, {}, word);
    ASSERT_TRUE(QTest::qWaitFor([] { return openMenu() != nullptr; }, 10000));
    EXPECT_EQ(menuTexts(), (QStringList{"Undo", "Redo (off)", "|", "Cut", "Copy", "Paste", "Delete", "|", "Select All"}));
    openMenu()->close();
}

// A right-click on a line number opens the condition of that line's
// breakpoint (made for it when there was none), never the editor's menu.
TEST_F(ACEWebViewTest, ARightClickOnALineNumberEditsTheBreakpointCondition)
{
    const QUrl file = put(QStringLiteral("stops.py"), "x = 1\ny = 2\n");
    open(file);
    // The browser's own events at the second line's number, in the page's coordinates.
    const auto clickLineTwo = [&](const char *type, int button) {
        page(QStringLiteral("(function () { var e = ace.edit('editor'); var cell = Array.prototype.find.call(e.renderer.$gutterLayer.element"
                            ".querySelectorAll('.ace_gutter-cell'), function (c) { return c.textContent.trim() === '2'; }); var r = cell.getBoundingClientRect();"
                            "var at = {bubbles: true, cancelable: true, button: %2, buttons: %2 ? 2 : 1, clientX: r.left + 8, clientY: r.top + r.height / 2};"
                            "cell.dispatchEvent(new MouseEvent('%1', at)); if ('%1' === 'mousedown') cell.dispatchEvent(new MouseEvent('mouseup', at));"
                            "return cell.textContent; })()")
                 .arg(QLatin1String(type))
                 .arg(button));
    };
    clickLineTwo("contextmenu", 2);
    QuelboBreakpointConditionController *popup = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<QuelboBreakpointConditionController *>(widget); found && found->isVisible())
                popup = found;
        return popup != nullptr;
    }, 10000)) << "no condition popup";
    EXPECT_FALSE(openMenu()) << "the editor's menu opened too";
    EXPECT_EQ(popup->line(), 2);
    EXPECT_EQ(workspaceParts(*model).bookmarksModel.breakpointLines(file), QList<qint64>{2}) << "the line got a breakpoint";
    popup->conditionField()->setText(QStringLiteral("y > 1"));
    popup->saveCondition();
    EXPECT_EQ(workspaceParts(*model).bookmarksModel.breakpointConditions(file).value(2), QStringLiteral("y > 1"));
    EXPECT_EQ(workspaceParts(*model).bookmarksModel.breakpointLines(file), QList<qint64>{2}) << "the condition keeps its breakpoint";
}

// Ctrl+click on a name goes to its definition (the real language server
// answers), with no second caret.
TEST_F(ACEWebViewTest, CtrlClickAsksForTheDefinitionOfTheNameClicked)
{
    open(put(QStringLiteral("jump.py"), "def greet():\n    pass\n\ngreet()\n"));
    QSignalSpy finished(view->coordinator(), &QuelboACEEditorCoordinator::languageRequestFinished);
    QWidget *mouse = view->webView()->focusProxy() ? view->webView()->focusProxy() : view->webView();
    const QPoint name = pagePoint(page(QStringLiteral(
        "var e = ace.edit('editor'); var p = e.renderer.textToScreenCoordinates(3, 2);"
        "({x: p.pageX + 2, y: p.pageY + e.renderer.lineHeight / 2})")));
    QTest::mouseClick(mouse, Qt::LeftButton, Qt::ControlModifier, name);
    EXPECT_TRUE(finished.wait(30000)) << "no definition was asked for";
    EXPECT_TRUE(QTest::qWaitFor([&] { return page(QStringLiteral("ace.edit('editor').getCursorPosition().row")).toInt() == 0; }, 10000))
        << "the caret is not at the definition";
    EXPECT_FALSE(page(QStringLiteral("!!ace.edit('editor').inMultiSelectMode")).toBool());
}

// Breakpoints added while the program is paused leave every line number whole
// and in its column: no number runs out of its cell or past the gutter.
TEST_F(ACEWebViewTest, LineNumbersStayInTheirColumnWhenBreakpointsComeWhilePaused)
{
    QByteArray lines;
    for (int i = 1; i <= 120; ++i)
        lines += "value_" + QByteArray::number(i) + " = " + QByteArray::number(i) + "\n";
    open(put(QStringLiteral("paused.py"), lines));
    page(QStringLiteral("main.set_debug_line(100); true"));
    const auto numbersFit = [&] {
        return page(QStringLiteral(
                        "(function () { var e = ace.edit('editor'); var gutter = e.renderer.$gutterLayer.element;"
                        "var width = gutter.getBoundingClientRect().right; var rights = [];"
                        "var cells = gutter.querySelectorAll('.ace_gutter-cell'); if (!cells.length) return 'no cells';"
                        "for (var i = 0; i < cells.length; i++) { var c = cells[i]; var r = document.createRange();"
                        "  r.selectNodeContents(c.firstChild || c); var text = r.getBoundingClientRect();"
                        "  if (c.scrollWidth > c.clientWidth || text.right > width + 0.5) return 'row ' + c.textContent + ' overflows';"
                        "  rights.push(Math.round(text.right)); }"
                        "return rights.every(function (x) { return Math.abs(x - rights[0]) <= 1; }) ? 'ok' : 'numbers out of line: ' + rights.join(','); })()"))
            .toString();
    };
    for (const QString &lines : {QStringLiteral("[100]"), QStringLiteral("[95, 100, 101]"), QStringLiteral("[]")}) {
        SCOPED_TRACE(lines.toStdString());
        page(QStringLiteral("main.set_breakpoints(%1); true").arg(lines));
        // Drawn with the decorations: the gutter's cells carry the classes.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return page(QStringLiteral("document.querySelectorAll('.ace_gutter-cell.quelbo-breakpoint').length == %1").arg(lines.count(u',') + (lines == "[]" ? 0 : 1))).toBool();
        }, 10000));
        EXPECT_EQ(numbersFit(), QStringLiteral("ok"));
    }
}

// Ctrl+F reaches the page and the window's menu alike: Find asked a second
// time while its field has the typing keeps that typing, and the next key
// adds to it.
TEST_F(ACEWebViewTest, FindAskedAgainKeepsWhatWasTypedInItsField)
{
    open(put(QStringLiteral("find.py"), "alpha = 1\nbeta = 2\n"));
    QWidget *keys = view->webView()->focusProxy() ? view->webView()->focusProxy() : view->webView();
    keys->setFocus();
    page(QStringLiteral("ace.edit('editor').focus(); main.run_commandx('find')"));
    const auto field = [&] {
        return page(QStringLiteral("var b = ace.edit('editor').searchBox; b && b.active && document.activeElement === b.searchInput ? b.searchInput.value : '<closed>'"))
            .toString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return field() == QString(); }, 10000)) << field().toStdString();
    QTest::keyClicks(keys, QStringLiteral("bet"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field() == QStringLiteral("bet"); }, 10000)) << field().toStdString();
    page(QStringLiteral("main.run_commandx('find')"));
    QTest::keyClicks(keys, QStringLiteral("a"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return field() == QStringLiteral("beta"); }, 10000)) << field().toStdString();
    EXPECT_EQ(editorText(), QStringLiteral("alpha = 1\nbeta = 2\n")) << "no key went into the text";
}

// Find asked from another panel (the project tree had the keyboard) takes
// the keys typed right after it into its field: while the document it was
// asked for still arrives, and once it is there.
TEST_F(ACEWebViewTest, KeysTypedRightAfterFindGoIntoItsField)
{
    open(put(QStringLiteral("first.py"), "x = 1\n"));
    // Another widget of the same window, as the tree is.
    QLineEdit elsewhere(view.get());
    elsewhere.show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    const auto field = [&] {
        return page(QStringLiteral("var b = ace.edit('editor').searchBox; b && b.active && document.activeElement === b.searchInput ? b.searchInput.value : '<closed>'"))
            .toString();
    };
    QByteArray large;
    for (int i = 0; large.size() < 6 * 1024 * 1024; ++i)
        large += "{\"id\": " + QByteArray::number(i) + ", \"name\": \"item_" + QByteArray::number(i) + "\"},\n";
    struct Case {
        const char *name;
        QString file;
        QByteArray text;
        QString typed;
    };
    const QList<Case> cases{
        {"a large document still arriving", QStringLiteral("large.json"), large, QStringLiteral("item_4242")},
        {"a document already shown", QStringLiteral("first.py"), "x = 1\n", QStringLiteral("x =")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QUrl file = c.file == QStringLiteral("first.py") ? url(c.file) : put(c.file, c.text);
        elsewhere.setFocus();
        elsewhere.clear();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &elsewhere; }, 5000));
        workspaceParts(*model).editorTabs.openFile(file);
        // As Ctrl+F does from the tree, each key right after it to whatever has the keyboard.
        workspaceParts(*model).editorBridge.performCommand(QStringLiteral("find"));
        for (const QChar ch : c.typed)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        ASSERT_TRUE(QTest::qWaitFor([&] { return field() == c.typed; }, 30000)) << field().toStdString();
        EXPECT_TRUE(elsewhere.text().isEmpty()) << elsewhere.text().toStdString();
        EXPECT_EQ(editorText().size(), QString::fromUtf8(c.text).size()) << "no key went into the text";
        // The next key adds to the field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        EXPECT_TRUE(QTest::qWaitFor([&] { return field() == c.typed.chopped(1); }, 10000)) << field().toStdString();
    }
}

// A comment typed in a burst before code, as fast as keys come, proposes
// nothing: Return breaks the line after it.
TEST_F(ACEWebViewTest, ACommentTypedInABurstProposesNothing)
{
    open(put(QStringLiteral("burst.py"), "def greet(name):\n    return name\n"));
    // With the language server on, as in a project window.
    page(QStringLiteral("main.set_project_language_intelligence(btoa(JSON.stringify({enabled:true,interpreterPath:'p',"
                        "pyrightReady:true,completionWords:['name', 'minimum']})));"
                        "main.set_project_language_intelligence = function () { return true; }"));
    page(QStringLiteral("var e = ace.edit('editor'); e.setOption('enableLiveAutocompletion', true); e.navigateFileStart(); e.focus(); true"));
    QWidget *keys = view->webView()->focusProxy() ? view->webView()->focusProxy() : view->webView();
    keys->setFocus();
    QTest::keyClicks(keys, QStringLiteral("# mine"));
    QTest::keyClick(keys, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editorText().startsWith(QStringLiteral("# mine\n")); }, 10000)) << editorText().toStdString();
}
