/*
 * Runs scripts and local pages in a real QWebEngineView and checks what comes back (a value, no
 * value or an error) and what is logged. The helpers return futures that need the main thread's
 * event loop to finish, so the tests wait through await, which keeps that loop turning. The
 * fixture loads a small page before each of its tests, and its LogCapture counts the log lines
 * they cause. The caret test stands apart: it compares how often the renderer process wakes on an
 * idle page with the engine's caret and with the page's own.
 */
#include "apps/quelbo/foundation/web/QuelboPageScripts.h"
#include "support/LogCapture.h"
#include "support/ProcessWakeUps.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Polls for up to 30 seconds. A timeout is recorded with EXPECT because ASSERT cannot be used in a
// function that returns a value.
template <typename T>
T await(QFuture<T> future)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 30000));
    return future.result();
}

// Runs a script through the helper and waits for its answer.
std::expected<std::optional<QVariant>, QuelboPageScriptError> run(QWebEngineView *view, const QString &script)
{
    return await(runPageScript(view, script));
}

class WebViewOpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<QWebEngineView>();
        view->resize(400, 300);
        // The spy must exist before setHtml, which loads asynchronously, so that loadFinished
        // cannot be missed.
        QSignalSpy loaded(view.get(), &QWebEngineView::loadFinished);
        view->setHtml("<html><body>start</body></html>");
        // A fatal failure in SetUp keeps the test body from running on a page that never loaded.
        ASSERT_TRUE(loaded.wait(30000));
    }
    std::unique_ptr<QWebEngineView> view;
    LogCapture log;
};

TEST_F(WebViewOpsTest, ScriptValuesAndNone)
{
    // Two layers come back: the expected says whether the script ran without an error, the
    // optional inside it whether the script gave a value. Both are checked before the number is
    // read.
    auto three = run(view.get(), "1 + 2");
    ASSERT_TRUE(three.has_value());
    ASSERT_TRUE(three->has_value());
    EXPECT_EQ((*three)->toInt(), 3);
    auto text = run(view.get(), "document.body.textContent");
    ASSERT_TRUE(text && *text);
    EXPECT_EQ((**text).toString(), "start");
    // The script ends in undefined, which is a success with an empty optional and not an error.
    auto nothing = run(view.get(), "window.quelboX = 5; undefined");
    ASSERT_TRUE(nothing.has_value());
    EXPECT_FALSE(nothing->has_value());
    EXPECT_EQ((*run(view.get(), "window.quelboX"))->toInt(), 5) << "scripts run in the page's own global scope";
}

TEST_F(WebViewOpsTest, FailingScriptIsLoggedWithoutItsDocument)
{
    // 16 characters repeated 20 times give 320. With 17 before and 2 after them the script has 339
    // characters, and the log line must give that length and the called function in place of the
    // text.
    const QString secret = QString("SECRET-DOCUMENT-").repeated(20);
    const QString script = "editor.setValue('" + secret + "')";
    auto failed = run(view.get(), script);
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(failed.error().description.contains("editor")) << failed.error().description.toStdString();
    const QString line = "run_editor_js editor.setValue (" + QString::number(script.size()) + " characters) ";
    EXPECT_EQ(log.count(line), 1);
    EXPECT_EQ(log.count("SECRET-DOCUMENT"), 0);

    auto thrown = run(view.get(), "throw new Error('boom')");
    ASSERT_FALSE(thrown.has_value());
    EXPECT_TRUE(thrown.error().description.contains("boom"));
}

TEST_F(WebViewOpsTest, PageForbiddingEvalStillRunsScriptsAndReportsTheirErrors)
{
    QSignalSpy loaded(view.get(), &QWebEngineView::loadFinished);
    // script-src 'self' without 'unsafe-eval' forbids eval in the page, so running a script and
    // reporting its errors must work without it.
    view->setHtml("<html><head><meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'self'\"></head>"
                  "<body>strict</body></html>");
    ASSERT_TRUE(loaded.wait(30000));
    auto text = run(view.get(), "document.body.textContent");
    ASSERT_TRUE(text.has_value());
    ASSERT_TRUE(text->has_value());
    EXPECT_EQ((**text).toString(), "strict");
    auto nothing = run(view.get(), "window.quelboY = 7; undefined");
    ASSERT_TRUE(nothing.has_value());
    EXPECT_FALSE(nothing->has_value());
    EXPECT_EQ((*run(view.get(), "window.quelboY"))->toInt(), 7);
    // Failures are failures whatever the page's policy.
    auto thrown = run(view.get(), "throw new Error('strict boom')");
    ASSERT_FALSE(thrown.has_value());
    EXPECT_TRUE(thrown.error().description.contains("strict boom")) << thrown.error().description.toStdString();
    auto missing = run(view.get(), "editor.setValue('x')");
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().description.contains("editor")) << missing.error().description.toStdString();
    auto unparsable = run(view.get(), "1 +");
    ASSERT_FALSE(unparsable.has_value());
    // The three failures are the throw, the missing editor and the script that does not parse. The
    // successful runs add no such line.
    EXPECT_EQ(log.count("run_editor_js "), 3);
    // The policy really is in force here, so the bare fallback ran.
    auto probe = run(view.get(), "(function(){try{(0,eval)('1');return 'allowed';}catch(e){return 'blocked';}})()");
    // The script catches the refused eval itself, so the refusal comes back as an ordinary value
    // and not as a failure.
    ASSERT_TRUE(probe && *probe);
    EXPECT_EQ((**probe).toString(), "blocked");
}

TEST_F(WebViewOpsTest, ReleasedViewGivesNoValueAndOneWarning)
{
    // Asked from a worker; the view goes away before the main thread gets to it.
    QFuture<std::expected<std::optional<QVariant>, QuelboPageScriptError>> future;
    std::thread worker([&] { future = runPageScript(view.get(), "1"); });
    // join() holds the main thread without running its events, so work queued for that thread can
    // start only inside await, after the reset.
    worker.join();
    view.reset();
    auto result = await(future);
    // A view that is gone counts as no value, not as an error.
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value());
    EXPECT_EQ(log.count("wk_run_editor_js_missing_webview"), 1);
}

TEST_F(WebViewOpsTest, CalledFromAWorkerThreadRunsOnTheMainThread)
{
    QFuture<std::expected<std::optional<QVariant>, QuelboPageScriptError>> future;
    std::thread worker([&] { future = runPageScript(view.get(), "6 * 7"); });
    // The main thread is blocked here, so runPageScript must return its future without waiting for
    // that thread, or the two would wait for each other.
    worker.join();
    auto result = await(future);
    ASSERT_TRUE(result && *result);
    EXPECT_EQ((**result).toInt(), 42);
}

TEST_F(WebViewOpsTest, LocalPageReadsOnlyItsOwnFolder)
{
    // Without an address nothing is loaded and the answer is false.
    EXPECT_FALSE(await(loadLocalPage(view.get(), std::nullopt)));
    EXPECT_EQ((*run(view.get(), "document.body.textContent"))->toString(), "start") << "the current page stays";

    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/page");
    // The path of page is a text prefix of the path of page2, so an access check that compared
    // bare prefixes would let ../page2/sibling.png through.
    QDir().mkpath(dir.path() + "/page2");
    QImage pixel(2, 2, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    ASSERT_TRUE(pixel.save(dir.path() + "/page/same.png"));
    ASSERT_TRUE(pixel.save(dir.path() + "/page2/sibling.png"));
    QFile page(dir.path() + "/page/index.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>"
               "<img src=\"same.png\" onload=\"window.same='ok'\" onerror=\"window.same='blocked'\">"
               "<img src=\"../page2/sibling.png\" onload=\"window.other='ok'\" onerror=\"window.other='blocked'\">"
               "</body></html>");
    page.close();

    QSignalSpy loaded(view.get(), &QWebEngineView::loadFinished);
    EXPECT_TRUE(await(loadLocalPage(view.get(), QUrl::fromLocalFile(dir.path() + "/page/index.html"))));
    ASSERT_TRUE(loaded.wait(30000));
    QString same, other;
    // window.same and window.other are undefined, read here as empty text, until an image's onload
    // or onerror has run. Both are polled until each has an outcome.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        auto a = run(view.get(), "window.same");
        auto b = run(view.get(), "window.other");
        same = a && *a ? (**a).toString() : QString();
        other = b && *b ? (**b).toString() : QString();
        return !same.isEmpty() && !other.isEmpty();
    }, 30000));
    EXPECT_EQ(same, "ok");
    EXPECT_EQ(other, "blocked") << "a sibling folder whose name starts like the page's folder stays closed";
}

// How often the renderer of a page whose hidden text field has the focus
// wakes while nothing happens, over three of the desktop's blinks.
qint64 idleWakeUps(const QString &page, QuelboPageCaret caret)
{
    QWebEngineView view;
    view.resize(400, 300);
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    EXPECT_TRUE(await(loadLocalPage(&view, QUrl::fromLocalFile(page), caret)));
    EXPECT_TRUE(loaded.wait(30000));
    view.show();
    QApplication::setActiveWindow(&view);
    view.setFocus();
    // The focus call is repeated until activeElement confirms it, since a field without the focus
    // has no caret to blink.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        auto focused = run(&view, "document.getElementById('input').focus(); document.activeElement.id");
        return focused && *focused && (**focused).toString() == "input";
    }, 30000));
    // From the first frame that shows the focused field on.
    bool drawn = false;
    afterNextPageFrame(&view, [&drawn] { drawn = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawn; }, 30000));
    const qint64 renderer = view.page()->renderProcessPid();
    const qint64 before = processWakeUps(renderer);
    // A flash time of 1000 ms, for example, makes this a wait of 3 seconds. A time of 0 would
    // leave nothing to measure, which is why the test first asks for a positive rate.
    QTest::qWait(QGuiApplication::styleHints()->cursorFlashTime() * 3);
    return processWakeUps(renderer) - before;
}

// The code editor draws its own caret over a hidden input field. The engine's
// caret in that field never shows, yet blinking it kept the page's renderer
// waking twice a second for as long as the window stayed open.
TEST(PageCaretTest, APageThatDrawsItsOwnCaretLeavesItsRendererAsleepWhileNothingHappens)
{
    QTemporaryDir dir;
    const QString page = dir.path() + "/index.html";
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Opacity 0 hides the field but leaves it focusable, which display: none would not.
    file.write("<html><body><textarea id=\"input\" style=\"opacity: 0\"></textarea></body></html>");
    file.close();
    const int desktopRate = QGuiApplication::styleHints()->cursorFlashTime();
    ASSERT_GT(desktopRate, 0) << "the desktop blinks carets";

    const qint64 still = idleWakeUps(page, QuelboPageCaret::drawnByPage);
    const qint64 blinking = idleWakeUps(page, QuelboPageCaret::engine);
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), desktopRate) << "the desktop's rate stays for everything else";
    EXPECT_GT(blinking, 30) << "the engine's own caret wakes the renderer at every blink";
    // Sets the two runs against each other instead of fixing a number: if the blinking caret
    // causes 60 wake-ups, at most 19 pass without it, as 19 * 3 = 57.
    EXPECT_LT(still * 3, blinking) << "without the blink the renderer sleeps: " << still << " wake-ups against " << blinking;
}

} // namespace
