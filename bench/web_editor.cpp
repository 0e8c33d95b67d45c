// links: quelbo_editor_web quelbo_editor_native quelbo_workspace_window quelbo_workspace_session quelbo_workspace_model Qt6::WebEngineWidgets Qt6::Test
// The web code editor on a 1 MB and a 10 MB Python file: load to first paint
// (a new editor view, as a project window builds for its first file: the
// page loads, the file is read, handed to the page and drawn), and the time
// for one edit in the page to reach the window's model.
//
// Beside each, in the same run, the references:
//  - the bare editor page: ace-builds as it ships, in a plain web view, given
//    the same text by one script call and read back by one script call (what
//    the engine and the editor cost without our host, its Base64 transport,
//    settings, style and model);
//  - a plain text widget holding the same text (what the widget toolkit
//    costs for the same file without any web engine).
//
// A tab switch to a 10,000-line file that was open before, in the window's
// editor (the page keeps a session per open file), beside the bare page
// switching between two sessions it holds: from the call to the first paint
// of the file's first line (goal: under 50 ms; the host's part is the file's
// read and check and one page call carrying the session and what it shows;
// the page keeps the session's soft wrap until it has drawn it). Measured
// on the 8-core build machine: 74-84 ms before the single call and the
// kept wrap, 24-27 ms after, beside 25-30 ms for the bare page.
//
// First paint: the editor's first text line shows the file's first line and
// the editor's render loop has nothing pending. An edit notification is timed
// from the script call that types one character to the model's revision
// change; it includes the page's 60 ms gathering of a typing burst into one
// report (counted separately as gather_ms).
//
// And the opening of a 5.7 MB and a 6.7 MB JSON file on one line in a project
// window editing with the web engine, a small file already open in the page:
// such a file opens in the native editor's plain mode beside the page (the
// page never takes it). Measured: the widest gap of the window's event loop
// from the open until the text is shown and painted (goal: under 100 ms), the
// time until then, the longest block of a key typed in the middle of the
// line, and the switch back to the small file in the page; beside the bare
// page given the same line by one script call (its widest gap, and how long
// it takes). Measured on the 8-core build machine under a load of 13-18:
// widest gap 22-30 ms, shown after 83-120 ms, a key 10-12 ms, the switch back
// 8-12 ms; the bare page 57-97 ms and 138-207 ms. Before, with the page
// taking the 6.7 MB line in pieces: 191 ms and 6.9 s.
#include "EventLoopBlocks.h"
#include "tests/support/OfflineHelperClient.h"
#include "apps/quelbo/editor/web/QuelboACEEditorCoordinator.h"
#include "apps/quelbo/editor/web/QuelboACEKeyRoutingWebView.h"
#include "apps/quelbo/editor/web/QuelboACEWebView.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorView.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorWidget.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/run/QuelboEmbeddedWorkspaceRuntime.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/window/QuelboEditorCard.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceCentreArea.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceView.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "libs/platform/QuelboResources.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include "BenchHome.h"
#include "PythonSampleText.h"
#include "tests/apps/quelbo/editor/EditorModelsOf.h"

#include <memory>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

QTemporaryDir *home = nullptr;

QString projectPath() { return home->path() + QStringLiteral("/project"); }

QString fileName(qint64 megabytes) { return QStringLiteral("size%1mb.py").arg(megabytes); }

QString pythonText(qsizetype bytes) { return PythonSampleText::atLeast(bytes); }

QString readFile(const QString &name)
{
    QFile file(projectPath() + u'/' + name);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// Runs a script in the page and waits for its value.
QVariant js(QWebEnginePage *page, const QString &script)
{
    QVariant value;
    bool done = false;
    QEventLoop loop;
    page->runJavaScript(script, [&](const QVariant &result) {
        value = result;
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
    return value;
}

// True once the editor shows the file's first line and has no frame pending.
const QString kPainted = QStringLiteral(
    "(function(){if(typeof ace==='undefined')return false;var e=ace.edit('editor');"
    "var l=document.querySelector('.ace_text-layer .ace_line');"
    "return !!l&&l.textContent.indexOf('class Record')===0&&!e.renderer.$loop.pending;})()");

void waitForPaint(QWebEnginePage *page)
{
    while (!js(page, kPainted).toBool())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

// The same for a text whose first line starts with `start` (letters, digits, "_", " ", "=").
void waitForPaintOf(QWebEnginePage *page, const QString &start)
{
    const QString painted = QStringLiteral(
        "(function(){if(typeof ace==='undefined')return false;var e=ace.edit('editor');"
        "var l=document.querySelector('.ace_text-layer .ace_line');"
        "return !!l&&l.textContent.indexOf('%1')===0&&!e.renderer.$loop.pending;})()").arg(start);
    while (!js(page, painted).toBool())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

const QString kSwitchFile = QStringLiteral("switch10k.py");
const QString kOtherFile = QStringLiteral("other.py");

QString numberedLines(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("row_%1 = %1  # one of the lines of the file switched to\n").arg(i);
    return text;
}

template <typename Done>
void spinUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// A project window's model and the editor view it builds for the selected file.
struct WebEditor {
    QuelboEmbeddedWorkspaceRuntime runtime;
    std::unique_ptr<QuelboWorkspaceModel> model;
    std::unique_ptr<QuelboACEWebView> view;
    bool loaded = false;

    explicit WebEditor(const QString &name)
    {
        model = std::make_unique<QuelboWorkspaceModel>(QUrl::fromLocalFile(projectPath()),
                                                       QuelboWorkspaceServices{.helperClient = &offlineHelperClient(), .runtime = &runtime});
        workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(projectPath() + u'/' + name));
        view = std::make_unique<QuelboACEWebView>(editorModelsOf(*model));
        QObject::connect(view->coordinator(), &QuelboACEEditorCoordinator::documentLoadFinished, [this] { loaded = true; });
        view->resize(1000, 800);
        view->show();
    }
    QWebEnginePage *page() const { return view->webView()->page(); }
};

// The bare editor page: ace-builds in a plain web view.
struct BarePage {
    std::unique_ptr<QWebEngineView> view = std::make_unique<QWebEngineView>();

    BarePage()
    {
        view->resize(1000, 800);
        view->show();
        bool ready = false;
        const auto connection = QObject::connect(view.get(), &QWebEngineView::loadFinished, [&ready] { ready = true; });
        view->setHtml(QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><style>html,body{margin:0;height:100%;"
                                     "overflow:hidden}#editor{position:absolute;top:0;right:0;bottom:0;left:0}</style></head>"
                                     "<body><div id=\"editor\"></div><script src=\"ace-builds/ace.js\"></script><script>"
                                     "ace.config.set('basePath','ace-builds');var editor=ace.edit('editor');"
                                     "editor.session.setMode('ace/mode/python');</script></body></html>"),
                      QUrl::fromLocalFile(QuelboResources::path(QStringLiteral("ace")) + u'/'));
        spinUntil([&] { return ready; });
        QObject::disconnect(connection);
    }
    void setText(const QString &text)
    {
        const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
        js(view->page(), QStringLiteral("editor.setValue(") + literal + QStringLiteral("[0], -1); true"));
    }
};

void BM_WebEditorLoadToFirstPaint(benchmark::State &state)
{
    const QString name = fileName(state.range(0));
    double pageReady = 0, session = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        WebEditor editor(name);
        spinUntil([&] { return editor.view->coordinator()->documentReady; });
        pageReady += double(timer.nsecsElapsed()) / 1e6;
        spinUntil([&] { return editor.loaded; });
        session += double(timer.nsecsElapsed()) / 1e6;
        waitForPaint(editor.page());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["page_ready_ms"] = pageReady / double(state.iterations());
    state.counters["document_loaded_ms"] = session / double(state.iterations());
}

void BM_BareAcePageLoadToFirstPaint(benchmark::State &state)
{
    const QString name = fileName(state.range(0));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        BarePage page;
        page.setText(readFile(name));
        waitForPaint(page.view->page());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

void BM_PlainWidgetLoadToFirstPaint(benchmark::State &state)
{
    const QString name = fileName(state.range(0));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QPlainTextEdit view;
        view.resize(1000, 800);
        view.show();
        view.setPlainText(readFile(name));
        view.viewport()->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

constexpr double kGatherMs = 60; // the page's gathering of a typing burst (main.js)

void BM_WebEditorEditReachesModel(benchmark::State &state)
{
    WebEditor editor(fileName(state.range(0)));
    spinUntil([&] { return editor.loaded; });
    waitForPaint(editor.page());
    qint64 revisions = 0;
    QObject::connect(&editor.model->documentState(), &QuelboDocumentStateModel::editorRevisionChanged, [&] { ++revisions; });
    js(editor.page(), QStringLiteral("ace.edit('editor').navigateFileEnd(); true"));
    double afterGather = 0;
    for (auto _ : state) {
        const qint64 before = revisions;
        QElapsedTimer timer;
        timer.start();
        editor.page()->runJavaScript(QStringLiteral("ace.edit('editor').insert('x')"));
        spinUntil([&] { return revisions > before; });
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        afterGather += seconds * 1000 - kGatherMs;
        state.SetIterationTime(seconds);
    }
    state.counters["gather_ms"] = kGatherMs;
    // What the host adds once the page sends its report, beside the bare page's edit and read-back.
    state.counters["after_gather_ms"] = afterGather / double(state.iterations());
    state.counters["whole_text_reads"] = editor.view->coordinator()->wholeTextReads();
}

void BM_WebEditorTabSwitch(benchmark::State &state)
{
    WebEditor editor(kSwitchFile);
    spinUntil([&] { return editor.loaded; });
    waitForPaintOf(editor.page(), QStringLiteral("row_0 = 0"));
    const auto show = [&](const QString &name, const QString &start) {
        editor.loaded = false;
        workspaceParts(*editor.model).editorTabs.openFile(QUrl::fromLocalFile(projectPath() + u'/' + name));
        spinUntil([&] { return editor.loaded; });
        waitForPaintOf(editor.page(), start);
    };
    show(kOtherFile, QStringLiteral("other = 1"));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        show(kSwitchFile, QStringLiteral("row_0 = 0"));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        show(kOtherFile, QStringLiteral("other = 1"));
    }
    state.counters["whole_text_reads"] = editor.view->coordinator()->wholeTextReads();
}

void BM_BareAcePageSessionSwitch(benchmark::State &state)
{
    BarePage page;
    QWebEnginePage *web = page.view->page();
    const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{readFile(kSwitchFile)}).toJson(QJsonDocument::Compact));
    js(web, QStringLiteral("var big = ace.createEditSession(") + literal
                + QStringLiteral("[0], 'ace/mode/python'); var small = ace.createEditSession('other = 1\\n', 'ace/mode/python');"
                                 "editor.setSession(small); true"));
    waitForPaintOf(web, QStringLiteral("other = 1"));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        js(web, QStringLiteral("editor.setSession(big); true"));
        waitForPaintOf(web, QStringLiteral("row_0 = 0"));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        js(web, QStringLiteral("editor.setSession(small); true"));
        waitForPaintOf(web, QStringLiteral("other = 1"));
    }
}

void BM_BareAcePageEditReadBack(benchmark::State &state)
{
    BarePage page;
    page.setText(readFile(fileName(state.range(0))));
    waitForPaint(page.view->page());
    js(page.view->page(), QStringLiteral("editor.navigateFileEnd(); true"));
    qsizetype length = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        page.view->page()->runJavaScript(QStringLiteral("editor.insert('x')"));
        length = js(page.view->page(), QStringLiteral("editor.getValue()")).toString().size();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["chars"] = double(length);
}

// The one-line JSON file of about `kilobytes` thousand characters.
QString oneLineJsonName(qint64 kilobytes) { return QStringLiteral("one-line-%1k.json").arg(kilobytes); }

QUrl projectFile(const QString &name) { return QUrl::fromLocalFile(projectPath() + u'/' + name); }

// Turns the event loop for `ms` milliseconds.
void idle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

void BM_WebEngineWindowOpensOneLineJson(benchmark::State &state)
{
    const QUrl big = projectFile(oneLineJsonName(state.range(0)));
    const QUrl small = projectFile(kOtherFile);
    for (auto _ : state) {
        QuelboWorkspaceSession session(QUrl::fromLocalFile(projectPath()),
                                       QuelboWorkspaceSession::Services{.model = {.helperClient = &offlineHelperClient()}});
        QuelboWorkspaceModel &model = session.model();
        QuelboWorkspaceView window(QuelboWorkspaceWindowParts::fromSession(session));
        window.resize(1200, 800);
        window.show();
        workspaceParts(model).editorBridge.activeEngine = QuelboEditorEngine::ace;
        QuelboEditorCard *card = window.centreArea()->editorCard();
        const auto shownWeb = [&] {
            auto *web = qobject_cast<QuelboACEWebView *>(card->contentWidget());
            return web && web->isVisible() && web->coordinator()->documentLoaded() && web->coordinator()->loadedURL == small
                       ? web
                       : nullptr;
        };
        workspaceParts(model).editorTabs.openFile(small);
        spinUntil(shownWeb);
        waitForPaintOf(shownWeb()->webView()->page(), QStringLiteral("other = 1"));
        idle(200);

        QElapsedTimer total;
        total.start();
        MainThreadWatchdog watchdog;
        workspaceParts(model).editorTabs.openFile(big);
        QuelboCodeEditorWidget *native = nullptr;
        spinUntil([&] {
            native = qobject_cast<QuelboCodeEditorWidget *>(card->contentWidget());
            return native && native->isVisible() && native->coordinator().isPlainMode() && native->coordinator().hasTextView();
        });
        native->textView()->viewport()->repaint();
        state.counters["until_shown_ms"] = double(total.nsecsElapsed()) / 1e6;
        idle(100); // what the editor does right after the text is in
        state.SetIterationTime(watchdog.widestGapSeconds());

        // A key typed in the middle of the line, to its repaint.
        QuelboCodeEditorView *view = native->textView();
        state.counters["shown_chars"] = double(native->coordinator().text().size());
        view->setFocus();
        view->setSelectedRange({view->textLength() / 2, 0});
        view->centerCursor();
        view->viewport()->repaint();
        state.counters["keystroke_block_ms"] = longestBlockUntil(
            [view] {
                QTest::keyClick(view, Qt::Key_A);
                QCoreApplication::processEvents();
                view->viewport()->repaint();
            },
            [] { return true; });
        view->undo();

        // Back to the small file, still held by the page.
        QElapsedTimer back;
        back.start();
        workspaceParts(model).editorTabs.openFile(small);
        spinUntil(shownWeb);
        waitForPaintOf(shownWeb()->webView()->page(), QStringLiteral("other = 1"));
        state.counters["switch_back_ms"] = double(back.nsecsElapsed()) / 1e6;
    }
}

void BM_BareAcePageOpenOneLineJson(benchmark::State &state)
{
    const QString text = readFile(oneLineJsonName(state.range(0)));
    for (auto _ : state) {
        BarePage page;
        QElapsedTimer total;
        total.start();
        MainThreadWatchdog watchdog;
        page.setText(text);
        state.counters["until_set_ms"] = double(total.nsecsElapsed()) / 1e6;
        state.SetIterationTime(watchdog.widestGapSeconds());
    }
}

} // namespace

BENCHMARK(BM_WebEditorLoadToFirstPaint)->Arg(1)->Arg(10)->ArgName("MB")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareAcePageLoadToFirstPaint)->Arg(1)->Arg(10)->ArgName("MB")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainWidgetLoadToFirstPaint)->Arg(1)->Arg(10)->ArgName("MB")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WebEditorEditReachesModel)->Arg(1)->Arg(10)->ArgName("MB")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WebEditorTabSwitch)->Name("BM_WebEditorTabSwitch/10000lines")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareAcePageSessionSwitch)->Name("BM_BareAcePageSessionSwitch/10000lines")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareAcePageEditReadBack)->Arg(1)->Arg(10)->ArgName("MB")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WebEngineWindowOpensOneLineJson)->Arg(5700)->Arg(6700)->ArgName("kchars")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareAcePageOpenOneLineJson)->Arg(5700)->Arg(6700)->ArgName("kchars")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    home = &dir;
    useBenchHome(dir);
    // The web engine's sandbox refuses to start pages for root (a bare CI machine).
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelbo"));
    QuelboAppFolders::aceFolderURL = QUrl::fromLocalFile(QuelboResources::path(QStringLiteral("ace")));
    QDir().mkpath(projectPath());
    for (const qint64 megabytes : {1, 10}) {
        QFile file(projectPath() + u'/' + fileName(megabytes));
        file.open(QIODevice::WriteOnly);
        file.write(pythonText(megabytes * 1024 * 1024).toUtf8());
    }
    for (const qint64 kilobytes : {5700, 6700}) {
        QString json = QStringLiteral("[");
        for (int i = 0; json.size() < kilobytes * 1000; ++i)
            json += QStringLiteral("{\"id\":%1,\"name\":\"item %1\",\"tags\":[\"a\",\"b\"]},").arg(i);
        json.chop(1);
        QFile file(projectPath() + u'/' + oneLineJsonName(kilobytes));
        file.open(QIODevice::WriteOnly);
        file.write((json + u']').toUtf8());
    }
    for (const auto &[name, text] : {std::pair{kSwitchFile, numberedLines(10000)}, std::pair{kOtherFile, QStringLiteral("other = 1\n")}}) {
        QFile file(projectPath() + u'/' + name);
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
