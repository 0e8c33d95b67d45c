// links: quelbo_editor_native quelbo_workspace_run Qt6::Test
// The native editor on a 50,000-line Python file: load to first paint, and
// keystroke to repaint while typing at the end and in the middle (goal: each
// keystroke under 16 ms), each beside a plain text widget holding the same
// text, the reference for what the widget toolkit itself costs. And the
// opening of a 10 MB file: how long the window cannot answer at most, beside
// the plain widget given the whole text at once. And the opening of a 5.7 MB
// JSON file on one line (goal: no gap of the window above 100 ms), beside the
// plain widget given the same line; the editor shows such a line in pieces.
// Each also times a key typed in the middle of the line.
//
// A keystroke is timed from the key event to the end of the repaint of the
// text, including the editor's work on the window's model; the debounced
// recolouring runs 55 ms later and is timed on its own.
#include "EventLoopBlocks.h"
#include "tests/support/OfflineHelperClient.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorView.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorWidget.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboEmbeddedWorkspaceRuntime.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include "BenchHome.h"
#include "PythonSampleText.h"
#include "tests/apps/quelbo/editor/EditorModelsOf.h"

#include <algorithm>
#include <memory>
#include <vector>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

QTemporaryDir *home = nullptr;

QString projectPath() { return home->path() + QStringLiteral("/project"); }

QString pythonLines(int lines) { return PythonSampleText::lines(lines); }

void writeFile(const QString &name, const QString &text)
{
    QFile file(projectPath() + u'/' + name);
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
}

struct Editor {
    QuelboEmbeddedWorkspaceRuntime runtime;
    std::unique_ptr<QuelboWorkspaceModel> model;
    std::unique_ptr<QuelboCodeEditorWidget> editor;

    // A window with no file open when no name is given.
    explicit Editor(const QString &name = {})
    {
        model = std::make_unique<QuelboWorkspaceModel>(QUrl::fromLocalFile(projectPath()),
                                                       QuelboWorkspaceServices{.helperClient = &offlineHelperClient(), .runtime = &runtime});
        workspaceParts(*model).editorBridge.activeEngine = QuelboEditorEngine::native;
        editor = std::make_unique<QuelboCodeEditorWidget>(editorModelsOf(*model));
        editor->resize(1000, 800);
        editor->show();
        if (!name.isEmpty())
            open(name);
    }
    void open(const QString &name) const
    {
        workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(projectPath() + u'/' + name));
    }
    // Until the document is in the view and painted once.
    void settle() const
    {
        while (editor->coordinator().documentRevision == 0)
            QCoreApplication::processEvents();
        editor->textView()->viewport()->repaint();
    }
};

void keystroke(QPlainTextEdit *view)
{
    QTest::keyClick(view, Qt::Key_A);
    QCoreApplication::processEvents();
    view->viewport()->repaint();
}

// The worst keystroke and the 95th percentile: on a busy machine one
// keystroke now and then waits for the processor, which the worst shows and
// the percentile does not.
void reportSpread(benchmark::State &state, std::vector<double> times)
{
    if (times.empty())
        return;
    std::ranges::sort(times);
    state.counters["worst_ms"] = times.back() * 1000;
    state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)] * 1000;
}

void BM_NativeLoadToFirstPaint(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Editor editor(QStringLiteral("big.py"));
        editor.settle();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

void BM_PlainWidgetLoadToFirstPaint(benchmark::State &state)
{
    QFile file(projectPath() + QStringLiteral("/big.py"));
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QPlainTextEdit view;
        view.resize(1000, 800);
        view.show();
        view.setPlainText(QString::fromUtf8(bytes));
        view.viewport()->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

void BM_NativeKeystroke(benchmark::State &state)
{
    Editor editor(QStringLiteral("big.py"));
    editor.settle();
    QuelboCodeEditorView *view = editor.editor->textView();
    view->setFocus();
    const bool middle = state.range(0) == 1;
    const qsizetype position = middle ? view->textLength() / 2 : view->textLength();
    view->setSelectedRange({position, 0});
    view->centerCursor();
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        keystroke(view);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    reportSpread(state, times);
    // The debounced recolouring after the last keystroke.
    QElapsedTimer timer;
    timer.start();
    editor.editor->coordinator().highlightNow(true);
    state.counters["recolour_ms"] = double(timer.nsecsElapsed()) / 1e6;
}

void BM_PlainWidgetKeystroke(benchmark::State &state)
{
    QFile file(projectPath() + QStringLiteral("/big.py"));
    file.open(QIODevice::ReadOnly);
    QPlainTextEdit view;
    view.resize(1000, 800);
    view.show();
    view.setPlainText(QString::fromUtf8(file.readAll()));
    view.setFocus();
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(state.range(0) == 1 ? view.document()->characterCount() / 2 : view.document()->characterCount() - 1);
    view.setTextCursor(cursor);
    view.centerCursor();
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        keystroke(&view);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    reportSpread(state, times);
}

// The window must stay live while a 10 MB file opens: a watchdog timer on
// the main thread records the widest gap between its ticks (goal: none
// above a few frames); the time until the text is in the view is reported
// beside it.
void BM_NativeOpen10MB(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer total;
        total.start();
        MainThreadWatchdog watchdog;
        Editor editor(QStringLiteral("ten.py"));
        QEventLoop loop;
        QObject::connect(&editor.editor->coordinator(), &QuelboCodeEditorController::documentLoaded, &loop, &QEventLoop::quit);
        loop.exec();
        editor.editor->textView()->viewport()->repaint();
        state.SetIterationTime(watchdog.widestGapSeconds());
        state.counters["until_shown_ms"] = double(total.nsecsElapsed()) / 1e6;
        state.counters["chars"] = double(editor.editor->textView()->textLength());
    }
}

// The reference: the plain text widget given the same 10 MB at once, which
// is what the window would go through without reading and building the
// text in pieces.
void BM_PlainWidgetOpen10MB(benchmark::State &state)
{
    for (auto _ : state) {
        MainThreadWatchdog watchdog;
        QPlainTextEdit view;
        view.resize(1000, 800);
        view.show();
        QTimer::singleShot(0, &view, [&view] {
            QFile file(projectPath() + QStringLiteral("/ten.py"));
            file.open(QIODevice::ReadOnly);
            view.setPlainText(QString::fromUtf8(file.readAll()));
            view.viewport()->repaint();
        });
        QTest::qWait(50);
        state.SetIterationTime(watchdog.widestGapSeconds());
    }
}

// A 5.7 MB JSON document on one line, as minified data files are.
QString oneLineJson()
{
    QString text = QStringLiteral("[");
    for (int i = 0; text.size() < 5'700'000; ++i)
        text += QStringLiteral("{\"id\":%1,\"name\":\"item %1\",\"tags\":[\"a\",\"b\"],\"nested\":{\"x\":[1,2,3]}},").arg(i);
    text.chop(1);
    return text + u']';
}

// The widest gap of the window while the one-line file opens in it and its
// caret sits after the opening bracket (where bracket matching would walk
// it). The window is there before the file is opened, as it is for a user.
void BM_NativeOpenOneLineJson(benchmark::State &state)
{
    for (auto _ : state) {
        Editor editor;
        QTest::qWait(100);
        QElapsedTimer total;
        total.start();
        MainThreadWatchdog watchdog;
        editor.open(QStringLiteral("one-line.json"));
        QEventLoop loop;
        QObject::connect(&editor.editor->coordinator(), &QuelboCodeEditorController::documentLoaded, &loop, &QEventLoop::quit);
        loop.exec();
        editor.editor->textView()->setSelectedRange({1, 0});
        editor.editor->textView()->viewport()->repaint();
        QTest::qWait(100);
        state.SetIterationTime(watchdog.widestGapSeconds());
        state.counters["until_shown_ms"] = double(total.nsecsElapsed()) / 1e6;
        // A key typed in the middle of the line, to its repaint.
        QuelboCodeEditorView *view = editor.editor->textView();
        view->setFocus();
        view->setSelectedRange({view->textLength() / 2, 0});
        view->centerCursor();
        view->viewport()->repaint();
        state.counters["keystroke_block_ms"] = longestBlockUntil([view] { keystroke(view); }, [] { return true; });
    }
}

// The reference: the plain text widget, shown first, given the same line at once.
void BM_PlainWidgetOpenOneLineJson(benchmark::State &state)
{
    for (auto _ : state) {
        QPlainTextEdit view;
        view.resize(1000, 800);
        view.show();
        QTest::qWait(100);
        MainThreadWatchdog watchdog;
        QTimer::singleShot(0, &view, [&view] {
            QFile file(projectPath() + QStringLiteral("/one-line.json"));
            file.open(QIODevice::ReadOnly);
            view.setPlainText(QString::fromUtf8(file.readAll()));
            view.viewport()->repaint();
        });
        QTest::qWait(100);
        state.SetIterationTime(watchdog.widestGapSeconds());
        view.setFocus();
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(view.document()->characterCount() / 2);
        view.setTextCursor(cursor);
        view.centerCursor();
        view.viewport()->repaint();
        state.counters["keystroke_block_ms"] = longestBlockUntil([&view] { keystroke(&view); }, [] { return true; });
    }
}

} // namespace

BENCHMARK(BM_NativeLoadToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainWidgetLoadToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NativeKeystroke)->Arg(0)->Arg(1)->ArgName("middle")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_PlainWidgetKeystroke)->Arg(0)->Arg(1)->ArgName("middle")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_NativeOpen10MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainWidgetOpen10MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_NativeOpenOneLineJson)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainWidgetOpenOneLineJson)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    home = &dir;
    useBenchHome(dir);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelbo"));
    QDir().mkpath(projectPath());
    writeFile(QStringLiteral("big.py"), pythonLines(50000));
    QString ten = pythonLines(10);
    while (ten.size() < 10 * 1024 * 1024)
        ten += ten;
    writeFile(QStringLiteral("ten.py"), ten.left(10 * 1024 * 1024));
    writeFile(QStringLiteral("one-line.json"), oneLineJson());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
