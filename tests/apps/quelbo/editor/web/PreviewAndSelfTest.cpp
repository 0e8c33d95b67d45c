// The HTML and Markdown preview and the editor self-test page, in the real web engine.
#include "EditorModelFixture.h"

#include "apps/quelbo/editor/web/QuelboAceSelfTestPage.h"
#include "apps/quelbo/editor/web/QuelboHTMLPreviewWebView.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "libs/platform/QuelboResources.h"
#include "libs/utilities/QuelboLog.h"
#include "tests/apps/quelbo/editor/EditorModelsOf.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Runs in the application's own script world by default, which works with
// the page's scripts off and shares the page's document; the page's own
// globals are in the main world.
QVariant run(QWebEnginePage *page, const QString &script, quint32 world = QWebEngineScript::ApplicationWorld)
{
    // A late answer lands in the shared state, never in a finished frame.
    auto answer = std::make_shared<std::optional<QVariant>>();
    // The callback keeps its own reference to the shared state, so it can still write there after
    // a timeout has ended this function. It is called from the event loop, which qWaitFor keeps
    // turning.
    page->runJavaScript(script, world, [answer](const QVariant &value) { *answer = value; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 60000)) << script.left(80).toStdString();
    // After a timeout the caller gets an invalid QVariant, which reads as false, 0 or an empty
    // string.
    return answer->value_or(QVariant());
}

class PreviewTest : public EditorModelTest {
protected:
    // Renders the file without an editor (the text comes from disk).
    std::unique_ptr<QuelboHTMLPreviewWebView> render(const QUrl &url, bool dark = false)
    {
        // Hands the view to the test, which can then inspect its page; destroying the pointer
        // closes that preview.
        auto view = std::make_unique<QuelboHTMLPreviewWebView>(editorModelsOf(*model), url);
        view->resize(700, 500);
        view->show();
        // The spy has to exist before the update is started, or a signal sent early would be
        // missed and the wait would run to its full two minutes.
        QSignalSpy rendered(view.get(), &QuelboHTMLPreviewWebView::rendered);
        view->updateFromWorkspace(dark);
        EXPECT_TRUE(rendered.wait(120000));
        return view;
    }
};

// The image source cannot be loaded, so its error handler would fire; the script element would run
// by itself. Each sets a different title, which tells the two apart.
const QByteArray kHostileMarkdown = "# Title\n\n<img src=x onerror=\"document.title='ran'\">\n\n"
                                    "<script>document.title='ran2'</script>\n\n[link](https://example.com)\n";

// Two things have to hold together: the converter's own script runs, as the heading shows, and the
// markup from the file does not. The upper-case suffix checks that the file type is recognised
// whatever its case.
TEST_F(PreviewTest, MarkdownRendersWithoutRunningItsMarkup)
{
    auto view = render(put("notes.MD", kHostileMarkdown));
    EXPECT_TRUE(QTest::qWaitFor([&] { return run(view->page(), "document.querySelector('h1') !== null").toBool(); }, 10000))
        << "converted by the shipped converter";
    EXPECT_EQ(run(view->page(), "document.querySelector('h1').textContent").toString(), "Title");
    QTest::qWait(300); // time for a broken image's error handler, were it allowed
    EXPECT_NE(view->page()->title(), "ran");
    EXPECT_NE(view->page()->title(), "ran2");
    // The image element is still in the page, so the handler was kept from running and did not
    // just vanish along with its element.
    EXPECT_EQ(run(view->page(), "document.querySelector('img') !== null").toBool(), true);
}

TEST_F(PreviewTest, WithoutThePolicyTheSameMarkupWouldRun)
{
    // The guard of the test above: the page without its content policy runs the handler.
    QWebEngineView plain;
    plain.show();
    QString html = QuelboHTMLPreviewWebView::markdownPageHTML(QString::fromUtf8(kHostileMarkdown), false, "n0nce");
    // Takes out the policy element and nothing else, so whatever runs now was held back by the
    // policy.
    html.remove(QRegularExpression("<meta http-equiv=\"Content-Security-Policy\"[^>]*>"));
    QSignalSpy loaded(&plain, &QWebEngineView::loadFinished);
    plain.setHtml(html);
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return plain.page()->title() == "ran"; }, 10000));
}

TEST_F(PreviewTest, SvgScriptsDoNotRun)
{
    auto view = render(put("drawing.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
                                            "<script>document.title='svg-ran'</script><rect width='40' height='40'/></svg>"));
    // Shows that the drawing really became part of the page. Without this, a drawing that was
    // never inserted would pass the title check too.
    EXPECT_EQ(run(view->page(), "document.querySelector('main svg') !== null").toBool(), true);
    QTest::qWait(200);
    EXPECT_NE(view->page()->title(), "svg-ran");
}

// The web engine's setHtml does not show content above 2 MB, so a page of this size has to reach
// the view by another way than the inline one.
TEST_F(PreviewTest, AThreeMegabytePageRendersThroughThePreviewScheme)
{
    QByteArray big = "<html><body><h1>Big</h1>";
    while (big.size() < 3 * 1024 * 1024)
        big += "<p>A paragraph of text with <em>emphasis</em> that repeats to make a large page.</p>\n";
    // The last element of the page serves as a marker: finding it means that the page arrived to
    // its end and was not cut off.
    big += "<h2 id=\"the-end\">The end</h2></body></html>";
    auto view = render(put("big.html", big));
    EXPECT_TRUE(view->page()->url().scheme().startsWith("quelbo-preview")) << view->page()->url().toString().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return run(view->page(), "document.getElementById('the-end') !== null").toBool(); }, 30000));
}

// A local server that notes every connection and request line, answering
// each request with an empty page.
class ArrivalServer {
public:
    ArrivalServer()
    {
        // No port is given, so the system picks a free one; origin() has to be asked for it after
        // this.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                // Noted before a single byte is read, so that even a connection on which nothing
                // is ever sent counts as an arrival.
                arrived.append(QStringLiteral("connection"));
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Keeps the request line without its line end, for example GET /image.png
                    // HTTP/1.1, which is the form the tests compare with.
                    arrived.append(QString::fromLatin1(socket->readLine()).trimmed());
                    // A complete answer with an empty body, so that a page which does get through
                    // is not left waiting for its resources.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // Host and port without a scheme, because the page builds both http and ws addresses from it.
    QByteArray origin() const { return "127.0.0.1:" + QByteArray::number(server.serverPort()); }

    QTcpServer server;
    QStringList arrived;
};

// A page that tries every road out: a script file, an inline script's fetch
// and WebSocket, a style sheet, an image, a frame, an object, a form, a
// prefetch and a refresh.
QByteArray pageTryingEveryRoad(const QByteArray &host, qsizetype size)
{
    // Every road has its own path, so an unexpected arrival names the element that let it through.
    const QByteArray web = "http://" + host;
    QByteArray page = "<html><head><link rel=\"stylesheet\" href=\"" + web + "/style.css\">"
                      "<link rel=\"prefetch\" href=\"" + web + "/prefetch\">"
                      "<script src=\"" + web + "/script.js\"></script>"
                      "<script>document.title = 'scripted';"
                      "fetch('" + web + "/fetch').catch(() => {});"
                      "try { new WebSocket('ws://" + host + "/socket'); } catch (e) {}</script></head><body>"
                      "<h1 id=\"top\">Page</h1><img src=\"" + web + "/image.png\">"
                      "<iframe src=\"" + web + "/frame\"></iframe><object data=\"" + web + "/object\"></object>"
                      "<form id=\"send\" action=\"" + web + "/form\" method=\"post\"><input name=\"q\" value=\"text\"></form>";
    // Filler is added until the size is reached, so the result may be slightly larger than asked.
    // A size of 0 adds none and leaves just the roads.
    while (page.size() < size)
        page += "<p>Filler text so that the page has the size this case needs.</p>\n";
    page += "<h2 id=\"the-end\">The end</h2></body></html>";
    return page;
}

// A previewed HTML page runs none of its scripts and connects to nothing,
// whether it is loaded inline or, past the inline limit, served by the
// preview's scheme; not even a form the user sends leaves the preview.
TEST_F(PreviewTest, AnHtmlPageRunsNoScriptAndConnectsNowhere)
{
    ArrivalServer server;
    // The two sizes lie on either side of kInlinePageLimit, and the scheme check below confirms
    // that each case took the way it is meant to test.
    for (const auto &[name, size] : {std::pair{"small.html", qsizetype(1024)}, std::pair{"large.html", qsizetype(3 * 1024 * 1024)}}) {
        // The server is shared by both cases, so what the first one noted must not be counted
        // against the second.
        server.arrived.clear();
        auto view = render(put(name, pageTryingEveryRoad(server.origin(), size)));
        EXPECT_EQ(view->page()->url().scheme().startsWith("quelbo-preview"), size > QuelboHTMLPreviewWebView::kInlinePageLimit)
            << name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return run(view->page(), "document.getElementById('the-end') !== null").toBool(); }, 30000))
            << name << ": the page is shown";
        // Sent from the application's script world, which works although the page's own scripts
        // are off. This way the form's navigation is tested by itself, as if the user had sent it.
        run(view->page(), "document.getElementById('send').submit(); true");
        QTest::qWait(1500); // time for the requests to arrive, were they allowed
        EXPECT_NE(view->page()->title(), "scripted") << name << ": the page's script ran";
        EXPECT_TRUE(server.arrived.isEmpty()) << name << ": " << server.arrived.join(", ").toStdString();
    }
}

// The guard of the test above: shown by a plain view, the same page reaches
// the server by many roads, the WebSocket among them.
TEST_F(PreviewTest, AnUnguardedViewOfThatPageReachesTheServer)
{
    ArrivalServer server;
    QWebEngineView plain;
    plain.show();
    QSignalSpy loaded(&plain, &QWebEngineView::loadFinished);
    // The base URL places the page at the server's own address, unlike the preview, so its
    // requests are not held back for coming from elsewhere.
    plain.setHtml(QString::fromUtf8(pageTryingEveryRoad(server.origin(), 0)), QUrl("http://" + server.origin() + "/"));
    ASSERT_TRUE(loaded.wait(30000));
    // The WebSocket is opened by the inline script, so its request proves at once that scripts run
    // and that a connection gets out. Without this, silence in the guarded test could simply mean
    // a page that never tried.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.arrived.contains("GET /socket HTTP/1.1"); }, 15000))
        << server.arrived.join(", ").toStdString();
    EXPECT_TRUE(server.arrived.contains("GET /image.png HTTP/1.1")) << server.arrived.join(", ").toStdString();
}

// The side length doubles as a name: the page reports each image's natural width, which tells
// which file was shown.
QByteArray smallPNG(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A Markdown preview shows the images the text names by a path inside the
// project, beside the file or elsewhere in it; nothing outside the project
// (by "..", or by a link leading out), no file that is not an image, and no
// remote image, which is never even asked for.
TEST_F(PreviewTest, MarkdownShowsTheProjectsImagesAndNothingElse)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QStringList arrived;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            arrived.append(QStringLiteral("connection"));
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&arrived, socket] {
                arrived.append(QString::fromLatin1(socket->readLine()).trimmed());
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
        }
    });
    put("docs/logo.png", smallPNG(8));
    put("docs/my pictures/wide.png", smallPNG(12));
    put("top.png", smallPNG(10));
    put("main.py", "print('not an image')\n");
    // Lies in the folder that holds the project, so it can be reached by a relative path and yet
    // is not part of the project.
    const QString outside = QFileInfo(projectPath).absolutePath() + QStringLiteral("/outside.png");
    {
        QFile out(outside);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(smallPNG(9));
    }
    // By its path this image is inside the project, but it leads to the file outside. A check of
    // the written path alone would let it through.
    ASSERT_TRUE(QFile::link(outside, file("docs/link.png")));
    const QByteArray remote = "http://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/remote.png";
    // The file lies in docs, so logo.png is beside it and ../top.png is in the project folder. A
    // leading slash means the project folder too, not the file system's root. The %20 has to be
    // decoded before the file is looked up.
    auto view = render(put("docs/readme.md", "# Pictures\n\n![beside](logo.png)\n\n![spaced](my%20pictures/wide.png)\n\n"
                                              "<img alt=\"up\" src=\"../top.png\">\n\n![root](/top.png)\n\n"
                                              "![outside](../../outside.png)\n\n![link](link.png)\n\n![source](../main.py)\n\n"
                                              "![remote](" + remote + ")\n"));
    const auto widths = [&] {
        // An image still loading reports a question mark and one that failed reports 0. The text
        // therefore cannot match the expected one until every image is settled.
        return run(view->page(), QStringLiteral("Array.prototype.map.call(document.querySelectorAll('img'), function (i) {"
                                                " return i.alt + '=' + (i.complete ? i.naturalWidth : '?'); }).join(',')"))
            .toString();
    };
    // In the order of the document: four images with the widths of their files, then the four that
    // must not be shown. The outside file is 9 wide, so beside a 0 a leak would be plain to see.
    const QString expected = QStringLiteral("beside=8,spaced=12,up=10,root=10,outside=0,link=0,source=0,remote=0");
    EXPECT_TRUE(QTest::qWaitFor([&] { return widths() == expected; }, 30000)) << widths().toStdString();
    QTest::qWait(500); // time for the remote request to arrive, were it allowed
    EXPECT_TRUE(arrived.isEmpty()) << arrived.join(", ").toStdString();
}

TEST_F(PreviewTest, AThreeMegabyteMarkdownFileRenders)
{
    QByteArray big = "# Big\n\n";
    // The number makes each section's heading and link differ, so the text does not consist of one
    // repeated block.
    for (int i = 0; big.size() < 3 * 1024 * 1024; ++i) {
        const QByteArray n = QByteArray::number(i);
        big += "## Section " + n + "\n\nA paragraph with *emphasis*, `code`, <b>bold</b> and a [link](https://example.com/" + n
               + ").\n\n- one\n- two\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n<div>block " + n + "</div>\n\n";
    }
    // The converter derives the id the-end from this heading, which is what the wait below looks
    // for. Only the two images come after it.
    big += "## The end\n";
    // This file lies in the project folder itself, so a single .. is enough to leave the project,
    // where the file in docs above needed two.
    big += "![beside](docs/logo.png)\n\n![outside](../outside.png)\n";
    put("docs/logo.png", smallPNG(8));
    {
        QFile out(QFileInfo(projectPath).absolutePath() + QStringLiteral("/outside.png"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(smallPNG(9));
    }
    auto view = render(put("big.md", big));
    EXPECT_TRUE(view->page()->url().scheme().startsWith("quelbo-preview")) << "over 2 MB: served by the preview's scheme";
    EXPECT_TRUE(QTest::qWaitFor([&] { return run(view->page(), "document.getElementById('the-end') !== null").toBool(); }, 120000));
    // Each section has one table and takes about 175 bytes, so 3 MB hold close to 18000 of them.
    // More than 5000 rules out a conversion that gave up early.
    EXPECT_GT(run(view->page(), "document.querySelectorAll('main table').length").toInt(), 5000);
    // A page this size shows the project's images as a small one does, and
    // still nothing outside the project.
    const auto widths = [&] {
        return run(view->page(), QStringLiteral("Array.prototype.map.call(document.querySelectorAll('img'), function (i) {"
                                                " return i.alt + '=' + (i.complete ? i.naturalWidth : '?'); }).join(',')"))
            .toString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return widths() == QStringLiteral("beside=8,outside=0"); }, 30000)) << widths().toStdString();
}

// The converter's own passes, done in one sweep, give showdown's HTML.
TEST(MarkdownConverter, GivesShowdownsOwnHTML)
{
    auto script = [](const QString &name) {
        QFile file(QuelboResources::path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(file.readAll());
    };
    QWebEnginePage page;
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.setHtml("<html><body></body></html>");
    // The scripts are run in the loaded page's application world, and whatever they define stays
    // there for the later calls. Loading another page would lose it.
    ASSERT_TRUE(loaded.wait(30000));
    run(&page, script("ace/showdown.js"));
    // The samples mix raw HTML with Markdown: nested, unclosed and indented blocks, and HTML
    // inside lists, quotes and code. The $& and $1 are replacement patterns in JavaScript, so a
    // pass that puts text back through replace could expand them by mistake.
    const QStringList samples{
        "# T\n\n<div>\n<div>inner</div>\n</div>\n\ntext",
        "<div markdown=\"1\">\n*em* and **b**\n</div>\n\npara",
        "<div>a</div><div>b</div>\n\n<p>x</p>\n\n<table><tr><td>1</td></tr></table>",
        "<div>\nunclosed\n\n<div>closed</div>\n\nmore <span>x</span>",
        "  <pre>\ncode\n</pre>\n\n<!-- comment -->\n\n<hr>\n\n<?php echo 1 ?>\n\nend",
        "- a <b>x</b>\n  - nested <i>y</i>\n    <div>blk</div>\n- c\n\n1. one\n2. two",
        "Inline `code <b>` and <a href=\"x\">link **b**</a> and <img src=x> $& $1.\n\n| a | b |\n|---|---|\n| `1` | ~~2~~ |",
        "> quote <em>e</em>\n>\n> <div>in quote</div>\n\n```\n<div>fenced</div>\n```\n\n    <div>indented</div>\n\n- [x] done",
    };
    QStringList expected;
    const QString options = "{tables: true, strikethrough: true, tasklists: true, simplifiedAutoLink: true, ghCompatibleHeaderId: true}";
    for (const QString &sample : samples) {
        // QJsonDocument takes an array or an object but no bare string, so the sample travels as a
        // list of one and the script takes element 0. JSON also escapes the quotes and line
        // breaks, which makes the sample valid in the script.
        const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{sample}).toJson(QJsonDocument::Compact));
        expected << run(&page, "new showdown.Converter(" + options + ").makeHtml(" + literal + "[0])").toString();
    }
    // Loaded after showdown's answers have been collected, so that nothing this script sets up in
    // the page can influence the expected HTML.
    run(&page, script("ace/markdown.js"));
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{samples[i]}).toJson(QJsonDocument::Compact));
        // A failed call gives an empty string, and two failures would compare as equal. This check
        // keeps them from passing as a match.
        EXPECT_FALSE(expected[i].isEmpty());
        EXPECT_EQ(run(&page, "quelboMarkdownToHTML(" + literal + "[0])").toString(), expected[i]) << samples[i].toStdString();
    }
}

TEST_F(PreviewTest, EqualKeysRenderOnceAndChangesAreGathered)
{
    const QUrl url = put("page.html", "<html><body><p id=p>one</p></body></html>");
    auto view = render(url);
    EXPECT_EQ(run(view->page(), "document.getElementById('p').textContent").toString(), "one");
    // The generation is compared before and after an update that changes nothing, which shows at
    // once that no render was begun, without waiting for one to stay away.
    const qint64 generation = view->renderGeneration;
    view->updateFromWorkspace(false);
    EXPECT_EQ(view->renderGeneration, generation) << "the same file, revision and appearance";
    write("page.html", "<html><body><p id=p>two</p></body></html>");
    // Created after the first render, so it counts only what the five edits below cause.
    QSignalSpy rendered(view.get(), &QuelboHTMLPreviewWebView::rendered);
    for (int i = 0; i < 5; ++i) {
        // Passes no text, so the new content comes from the file written above. The call is needed
        // because without a new revision the update would be skipped as equal.
        workspaceParts(*model).documentState.documentTextDidChange(std::nullopt, url); // the revision moves on
        view->updateFromWorkspace(false);
    }
    ASSERT_TRUE(rendered.wait(10000));
    // Two debounce periods are enough for a second render to show itself, if the edits had not
    // been gathered into one.
    QTest::qWait(QuelboHTMLPreviewWebView::kDebounceMilliseconds * 2);
    EXPECT_EQ(rendered.size(), 1) << "five quick edits, one render";
    EXPECT_EQ(run(view->page(), "document.getElementById('p').textContent").toString(), "two");
}

// The test never calls updateFromWorkspace: showing the view and changing its palette have to be
// enough to render the page in the right colours.
TEST_F(PreviewTest, TheMarkdownPageFollowsTheViewsAppearance)
{
    QuelboHTMLPreviewWebView view(editorModelsOf(*model), put("look.md", "# Look\n\nText.\n"));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(20, 20, 24));
    view.setPalette(dark);
    view.resize(500, 300);
    view.show();
    // While a page is being replaced there may be no body yet; the script then gives an empty text
    // and the wait goes on.
    const QString background = "document.body ? getComputedStyle(document.body).backgroundColor : ''";
    // The same colour as the dark style's background #111619: hexadecimal 11, 16 and 19 are 17, 22
    // and 25.
    EXPECT_TRUE(QTest::qWaitFor([&] { return run(view.page(), background).toString() == "rgb(17, 22, 25)"; }, 30000))
        << run(view.page(), background).toString().toStdString();
    view.setPalette(QPalette());
    EXPECT_TRUE(QTest::qWaitFor([&] { return run(view.page(), background).toString() == "rgb(255, 255, 255)"; }, 30000))
        << run(view.page(), background).toString().toStdString();
}

TEST(PreviewPages, PageChoiceAndStyle)
{
    // An HTML file is handed on unchanged, without a wrapper or nonce, whereas an SVG is placed in
    // a page that has a style and a policy.
    EXPECT_EQ(QuelboHTMLPreviewWebView::pageHTML("<b>x</b>", QUrl::fromLocalFile("/a/x.htm"), false, "n"), "<b>x</b>");
    const QString svg = QuelboHTMLPreviewWebView::pageHTML("<svg/>", QUrl::fromLocalFile("/a/x.svg"), true, "n");
    EXPECT_TRUE(svg.contains("<body><main id=\"content\"><svg/></main></body>"));
    EXPECT_TRUE(svg.contains("script-src 'nonce-n'"));
    EXPECT_TRUE(QuelboHTMLPreviewWebView::isMarkdown(QUrl::fromLocalFile("/a/READ.Markdown")));
    EXPECT_TRUE(QuelboHTMLPreviewWebView::previewCSS(true).startsWith(":root { color-scheme: dark; }\nhtml, body { margin: 0; "
                                                                      "min-height: 100%; background: #111619; color: #E7E9EC; }"));
    EXPECT_EQ(QuelboHTMLPreviewWebView::previewCSS(false).count('\n'), 14) << "fifteen rules, one per line";
    // The text contains a closing script tag, which in raw form would end any script element
    // around it, and a letter outside ASCII.
    const QString markdown = QuelboHTMLPreviewWebView::markdownPageHTML("it's </script> ü", false, "abc");
    EXPECT_FALSE(markdown.contains("</script> ü")) << "the text travels only as Base64";
    EXPECT_EQ(markdown.count("nonce=\"abc\""), 2);
}

// The logger is shared by the whole process, so the test saves its environment, listens while the
// page loads and puts the environment back before it checks the lines.
TEST(ACESelfTest, ThePageLogsItsMarker)
{
    QuelboAppFolders::aceFolderURL = QUrl::fromLocalFile(QuelboResources::path("ace"));
    QStringList lines;
    const QuelboAppEnvironment before = ALog().env();
    ALog().configure(QuelboAppEnvironment::dev); // debug lines pass
    ALog().setObserver([&](const QuelboLogEntry &entry) { lines.append(entry.message); });
    QuelboAceSelfTestPage controller;
    QSignalSpy ready(&controller, &QuelboAceSelfTestPage::testPageReady);
    controller.view()->resize(400, 300);
    controller.view()->show();
    EXPECT_TRUE(ready.wait(60000));
    // The observer writes to a local list by reference, so it has to be removed before the test
    // returns.
    ALog().setObserver(std::nullopt);
    ALog().configure(before);
    EXPECT_TRUE(lines.filter("WKTESTERR").isEmpty()) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("WKTESTLOG ACE_SELF_TEST passed").size(), 1) << lines.join('\n').toStdString();
    // The name ace is a global of the page's own scripts and can be seen only in the main world,
    // not in the one that run uses by default.
    EXPECT_EQ(run(controller.testWebView()->page(), "ace.edit('editor').getValue()", QWebEngineScript::MainWorld).toString(),
              "print(\"ace self-test\")\n");

    // Both calls go directly to the handler with bodies of the wrong shape. The count stays at the
    // 1 from the page's own load, so neither is taken for a ready message.
    controller.handleScriptMessage("log", QVariant(5));
    controller.handleScriptMessage("msg", QVariantMap{});
    EXPECT_EQ(ready.size(), 1) << "a number body and an empty dictionary do nothing";
}

} // namespace
