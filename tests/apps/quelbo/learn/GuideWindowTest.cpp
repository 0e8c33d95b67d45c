// The guide window over the real web engine and the shipped page, with a
// small book of chapters.
#include "apps/quelbo/foundation/web/QuelboPageScripts.h"
#include "apps/quelbo/learn/QuelboGuideChapterLoader.h"
#include "apps/quelbo/learn/guide/QuelboGuideWindow.h"
#include "libs/platform/QuelboSettingsStore.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QScreen>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

// Runs a script in the window's page and waits for its value with the event loop running, since
// the answer comes from another process. The result is empty when 10 seconds pass, when the call
// yields nothing, or when the script itself gives no value; the two tests on result keep the
// double dereference from reaching into nothing.
QVariant evaluate(QuelboGuideWindow &window, const QString &script)
{
    auto future = runPageScript(window.view(), script);
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 10000))
        return {};
    const auto result = future.result();
    return result && *result ? **result : QVariant();
}

class GuideWindowTest : public ::testing::Test {
protected:
    // The tests rely on these texts. Chapter 1 carries a script element that must not run; chapter
    // 2 carries one web link and one file link. Loop occurs only in chapter 2 and First only in
    // chapter 1, so a search can single out either.
    void SetUp() override
    {
        write("Chapter1.md", "# 1. First steps\n\nRun a script with **Ctrl+Shift+R**.\n\n<script>window.injected = 1</script>\n");
        write("Chapter2.md", "# 2. Loops\n\nA `for` loop repeats; see [the docs](https://docs.python.org/3/) "
                             "or [a file](file:///etc/passwd).\n");
    }
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(chapters.filePath(name));
        // The assertion leaves just this helper, but GoogleTest skips the test body after a fatal
        // failure in SetUp().
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir chapters;
    // The page comes from the build tree, so its shared files have to be in place before these
    // tests run.
    const QString page = QStringLiteral(QUELBO_BINARY_DIR) + "/share/quelbo/Markdown";
};

} // namespace

TEST_F(GuideWindowTest, ShowsTheFirstChapterAndSearchNarrowsAndMarks)
{
    QuelboGuideChapterLoader loader(chapters.path());
    QuelboGuideWindow window(loader, page);
    QSignalSpy shown(&window, &QuelboGuideWindow::chapterShown);
    window.show();
    // The page loads asynchronously, and shownChapter() turns 1 once the chapter is in it. Scripts
    // evaluated earlier would find no content.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.shownChapter() == 1; }, 20000)) << "the page did not load";
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Learn"));
    EXPECT_EQ(window.chapterList()->count(), 2);
    EXPECT_EQ(window.chapterList()->item(0)->text(), QStringLiteral("1. First steps"));
    EXPECT_EQ(evaluate(window, QStringLiteral("document.querySelector('#content h1').textContent")).toString(),
              QStringLiteral("1. First steps"));
    EXPECT_EQ(evaluate(window, QStringLiteral("document.querySelector('#content strong').textContent")).toString(),
              QStringLiteral("Ctrl+Shift+R"));
    // Markup a chapter spells out stays text.
    EXPECT_FALSE(evaluate(window, QStringLiteral("window.injected === 1")).toBool());
    // The script in chapter 1 must neither have run nor exist as an element.
    EXPECT_EQ(evaluate(window, QStringLiteral("document.querySelectorAll('#content script').length")).toInt(), 0);

    // Typed key by key; the loader and the list follow at once, so no wait is needed before
    // reading them.
    QTest::keyClicks(window.searchField(), QStringLiteral("loo"));
    EXPECT_EQ(loader.search(), QStringLiteral("loo"));
    ASSERT_EQ(window.chapterList()->count(), 1);
    EXPECT_EQ(window.chapterList()->item(0)->text(), QStringLiteral("2. Loops"));
    // Rows count within the narrowed list: row 0 is now chapter 2.
    window.chapterList()->setCurrentRow(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.shownChapter() == 2; }, 10000));
    // Part of a word marks the whole word, whatever its case, in page order: loo marks Loops in
    // the heading and then loop in the sentence.
    EXPECT_EQ(evaluate(window, QStringLiteral("guidePage.marks().join(',')")).toString(), QStringLiteral("Loops,loop"));

    window.searchField()->clear();
    EXPECT_EQ(window.chapterList()->count(), 2);
    // The list is full again at once, but the marks are removed in the page, so this has to be
    // polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return evaluate(window, QStringLiteral("guidePage.marks().length")).toInt() == 0; }, 5000));
}

// The pane follows the list: a search that hides the chosen chapter empties
// it, and clearing the search brings the chapter back; a search the chapter
// still matches leaves it where it is and only marks the words.
TEST_F(GuideWindowTest, TheShownChapterFollowsTheSearch)
{
    QuelboGuideChapterLoader loader(chapters.path());
    QuelboGuideWindow window(loader, page);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.shownChapter() == 1; }, 20000)) << "the page did not load";
    const auto pageText = [&] { return evaluate(window, QStringLiteral("guidePage.text()")).toString(); };
    // Created after the first chapter appeared, so it records only what is shown from here on.
    QSignalSpy shown(&window, &QuelboGuideWindow::chapterShown);

    QTest::keyClicks(window.searchField(), QStringLiteral("fir"));
    ASSERT_EQ(window.chapterList()->count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return evaluate(window, QStringLiteral("guidePage.marks().join(',')")).toString() == "First"; }, 5000));
    EXPECT_TRUE(shown.isEmpty()) << "a chapter still listed is not shown again";

    // Replaces the text in one step, so no search in between affects the list. Chapter 1 does not
    // contain the word and loses its row.
    window.searchField()->setText(QStringLiteral("loop"));
    ASSERT_EQ(window.chapterList()->count(), 1);
    EXPECT_EQ(window.chapterList()->item(0)->text(), QStringLiteral("2. Loops"));
    // Zero stands for an empty pane.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.shownChapter() == 0; }, 10000)) << "the hidden chapter left the pane";
    EXPECT_EQ(pageText().trimmed(), QString());
    EXPECT_EQ(window.chapterList()->currentItem(), nullptr);
    // The choice outlives its row: nothing is shown and no row is current, yet chapter 1 is
    // remembered, and this is what brings it back when the search is cleared.
    EXPECT_EQ(window.selectedChapter(), 1);

    window.searchField()->clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.shownChapter() == 1; }, 10000)) << "the chapter came back with its row";
    EXPECT_TRUE(pageText().startsWith(QStringLiteral("1. First steps")));
    ASSERT_TRUE(window.chapterList()->currentItem());
    EXPECT_EQ(window.chapterList()->currentItem()->text(), QStringLiteral("1. First steps"));

    // A search that matches nothing empties list and pane alike.
    window.searchField()->setText(QStringLiteral("zebra"));
    EXPECT_EQ(window.chapterList()->count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.shownChapter() == 0; }, 10000));
    EXPECT_EQ(pageText().trimmed(), QString());
}

// The first opening centres the window on the screen; the frame the user
// gives it comes back in the next window (the next run), never below the
// smallest size.
TEST_F(GuideWindowTest, OpensCentredAndKeepsTheFrameTheUserGivesIt)
{
    // The store outlasts a window and may hold a frame from an earlier run, which would keep this
    // from being a first opening.
    QuelboSettingsStore::standard().remove(QuelboGuideWindow::frameKey());
    QuelboGuideChapterLoader loader(chapters.path());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        QuelboGuideWindow first(loader, page);
        // Bounded by the screen, so that centring can also be checked on a display smaller than
        // the minimum size.
        first.resize(QuelboGuideWindow::minimumContentSize.boundedTo(screen.size()));
        first.showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
        // Centred to within the frame's border, which the window learns only once shown.
        EXPECT_LE((first.frameGeometry().center() - screen.center()).manhattanLength(), 8);
        EXPECT_TRUE(screen.contains(first.frameGeometry().topLeft()));

        first.move(screen.topLeft() + QPoint(30, 20));
        first.resize(760, 620);
        // The request for 300 by 200 is raised to the minimum size. The size is then set to 760 by
        // 620 again, so that the saved frame differs from the minimum and proves that the user's
        // size was kept.
        first.resize(300, 200); // below the smallest size
        EXPECT_EQ(first.size(), QuelboGuideWindow::minimumContentSize);
        first.resize(760, 620);
        EXPECT_TRUE(first.close());
    }
    // Read after the first window was closed and destroyed. The frame is stored as left, top,
    // width and height; on a screen that starts at 0, 0 this gives 30, 20, 760, 620.
    const QJsonArray saved = QuelboSettingsStore::standard().value(QuelboGuideWindow::frameKey()).toArray();
    EXPECT_EQ(saved, (QJsonArray{screen.left() + 30, screen.top() + 20, 760, 620}));

    // A new window on the same loader has nothing but the stored frame to take its place and size
    // from.
    QuelboGuideWindow second(loader, page);
    second.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    EXPECT_EQ(second.size(), QSize(760, 620));
    EXPECT_EQ(second.pos(), screen.topLeft() + QPoint(30, 20));
    EXPECT_EQ(second.windowTitle(), QStringLiteral("Learn"));
}

// The window takes its page down before the page's profile: the web engine
// warns of trouble otherwise.
namespace {
// At file level because a Qt message handler is a plain function and cannot capture a list.
QStringList warnings;
// While installed it replaces the normal output: warnings are kept and other messages are dropped.
void keepWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        warnings.append(message);
}
} // namespace

TEST_F(GuideWindowTest, ClosingDownLeavesNoPageBehindItsProfile)
{
    QuelboGuideChapterLoader loader(chapters.path());
    // Held by pointer so that the window can be destroyed at a chosen moment, between installing
    // the handler and restoring it.
    auto window = std::make_unique<QuelboGuideWindow>(loader, page);
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->shownChapter() == 1; }, 20000));
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    window.reset();
    // Runs what the teardown has queued while the handler is still in place, so that late warnings
    // are caught too.
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    // Other warnings do not count; the test fails on those that mention a profile.
    EXPECT_TRUE(warnings.filter(QStringLiteral("profile")).isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_F(GuideWindowTest, LinksLeaveForTheBrowserAndThePageReadsOnlyItsFolder)
{
    QuelboGuideChapterLoader loader(chapters.path());
    QuelboGuideWindow window(loader, page);
    QList<QUrl> opened;
    // Replaced before the window is shown, so that a followed link is recorded and no browser
    // opens.
    window.page()->openExternally = [&opened](const QUrl &url) { opened.append(url); };
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.shownChapter() == 1; }, 20000));
    // With no search the list holds both chapters, so row 1 is chapter 2, the one with the links.
    window.chapterList()->setCurrentRow(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.shownChapter() == 2; }, 10000));

    evaluate(window, QStringLiteral("document.querySelector('a[href^=\"https\"]').click()"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://docs.python.org/3/"))}));
    evaluate(window, QStringLiteral("document.querySelector('a[href^=\"file\"]').click()"));
    // Something that must not happen cannot be waited for, so the test allows a fixed 300 ms and
    // then checks that nothing was added.
    QTest::qWait(300);
    EXPECT_EQ(opened.size(), 1) << "a file address is neither opened nor followed";
    EXPECT_EQ(window.page()->url(), QuelboGuideWindow::pageAddress());

    // Scripts in the page fetch nothing, not even from the page's folder.
    evaluate(window, QStringLiteral("window.fetched = null; fetch('guide.css').then(() => 'read', () => 'refused')"
                                    ".then(t => window.fetched = t); true"));
    // Stays null while the request is undecided; the page sets read or refused. The script ends in
    // true so that evaluate() returns at once and the outcome is polled separately.
    QVariant fetched;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(fetched = evaluate(window, QStringLiteral("window.fetched"))).isNull(); }, 5000));
    EXPECT_EQ(fetched.toString(), QStringLiteral("refused"));

    // The guide's scheme serves the page folder and nothing beside it (the
    // chapters folder sits next to it in the resources).
    const struct {
        const char *address;
        // False covers a path that climbs out of the folder, with its dots or its slash encoded,
        // as well as a file that does not exist.
        bool served;
    } cases[] = {
        {"quelbo-guide://guide/guide.css", true},
        {"quelbo-guide://guide/%2e%2e/Guide/Chapter1.md", false},
        {"quelbo-guide://guide/..%2fGuide%2fChapter1.md", false},
        {"quelbo-guide://guide/missing.html", false},
        {"quelbo-guide://other/indexmd.html", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        // Made anew before each load, so that its first signal belongs to this address.
        QSignalSpy finished(window.page(), &QWebEnginePage::loadFinished);
        window.page()->load(QUrl(QString::fromUtf8(c.address)));
        // An address the page refuses to follow gives no load to wait for. The test pauses briefly
        // instead and checks that the page did not move there.
        if (!QuelboGuidePage::isGuideAddress(QUrl(QString::fromUtf8(c.address)))) {
            QTest::qWait(200);
            EXPECT_NE(window.page()->url(), QUrl(QString::fromUtf8(c.address)));
            continue;
        }
        ASSERT_TRUE(finished.wait(10000));
        // The signal's argument tells whether the load succeeded, which here means that the scheme
        // served the file.
        EXPECT_EQ(finished.first().first().toBool(), c.served);
    }
}

// Scheme and host both have to match: guide is followed, while elsewhere under the same scheme is
// not. Web, file and script addresses are turned down as well.
TEST(GuidePage, OnlyTheGuidesOwnPagesAreFollowed)
{
    const struct {
        const char *url;
        bool followed;
    } cases[] = {
        {"quelbo-guide://guide/indexmd.html", true},
        {"quelbo-guide://elsewhere/indexmd.html", false},
        {"https://docs.python.org/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(QuelboGuidePage::isGuideAddress(QUrl(QString::fromUtf8(c.url))), c.followed);
    }
}
