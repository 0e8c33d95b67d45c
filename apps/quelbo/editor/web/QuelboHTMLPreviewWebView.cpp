#include "QuelboHTMLPreviewWebView.h"

#include "libs/platform/QuelboRegularFile.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboEditorModels.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "libs/platform/QuelboResources.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QHash>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace {

const QByteArray kScheme = "quelbo-preview";
// The address a Markdown page is shown under, so the images it names by a
// relative path are asked of the handler below (a page from a local file
// may read no local content, and reaches no other).
const QByteArray kImageScheme = "quelbo-preview-image";

// The scheme must be known before the web engine starts, so it is
// registered while the program loads.
void registerPreviewScheme()
{
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Local, like the inline pages' file:// origin: the preview's settings
    // that keep local content off the network hold for large pages too.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
    QWebEngineUrlScheme images(kImageScheme);
    images.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    images.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(images);
}
Q_CONSTRUCTOR_FUNCTION(registerPreviewScheme)

// Serves pages too large for an inline load, each under a name of its own,
// and the images a Markdown page names: "quelbo-preview-image://TOKEN/PATH"
// is the file at PATH inside the folder registered under TOKEN, when it is
// an image and stays inside that folder once links are followed.
class PreviewSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    QString allowImagesUnder(const QString &folder)
    {
        QByteArray bytes(16, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        const QString token = QString::fromLatin1(bytes.toHex());
        imageFolders_.insert(token, QFileInfo(folder).canonicalFilePath());
        return token;
    }
    void forgetImages(const QString &token) { imageFolders_.remove(token); }
    QString imageFolder(const QString &token) const { return imageFolders_.value(token); }

    // A page stands at `folder` when that is a Markdown page's address in
    // the image scheme (its relative image paths then resolve as they do
    // inline), else under a name of its own in the preview's scheme.
    QUrl publish(const QByteArray &html, const QUrl &folder)
    {
        const QString name = QString::number(++counter_);
        pages_.insert(name, html);
        while (pages_.size() > 4)
            pages_.erase(pages_.begin());
        if (folder.scheme() == QLatin1String(kImageScheme)) {
            QUrl at = folder;
            at.setQuery(QStringLiteral("page=") + name);
            return at;
        }
        return QUrl(QString::fromLatin1(kScheme) + u':' + name);
    }

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const QUrl url = job->requestUrl();
        QString name = url.path();
        if (url.scheme() == QLatin1String(kImageScheme)) {
            const QString page = QUrlQuery(url).queryItemValue(QStringLiteral("page"));
            if (page.isEmpty() || !imageFolders_.contains(url.host())) {
                serveImage(job, url.host(), url.path(QUrl::FullyDecoded));
                return;
            }
            name = page;
        }
        const auto page = pages_.constFind(name);
        if (page == pages_.constEnd()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto *buffer = new QBuffer(job);
        buffer->setData(*page);
        buffer->open(QIODevice::ReadOnly);
        job->reply("text/html;charset=utf-8", buffer);
    }

private:
    void serveImage(QWebEngineUrlRequestJob *job, const QString &token, const QString &relative)
    {
        const QString folder = imageFolders_.value(token);
        if (folder.isEmpty()) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        // ".." and links may lead anywhere: the file's real place decides.
        const QString path = QFileInfo(QDir::cleanPath(folder + u'/' + relative)).canonicalFilePath();
        if (path.isEmpty() || !QuelboPathContainment::isInside(path, folder, QuelboPathContainment::Mode::strictlyInside)) {
            job->fail(path.isEmpty() ? QWebEngineUrlRequestJob::UrlNotFound : QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
        if (!type.name().startsWith(QLatin1String("image/"))) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        auto *file = new QFile(path, job);
        if (!QFileInfo(path).isFile() || !file->open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        job->reply(type.name().toLatin1(), file);
    }

    quint64 counter_ = 0;
    QHash<QString, QByteArray> pages_;
    QHash<QString, QString> imageFolders_; // token -> canonical folder
};

// A preview connects to nothing but the preview's own schemes: no file, no
// web address, no WebSocket, whatever the page names and however it is
// loaded. The page itself arrives inline (a data address) or from the
// preview's scheme; every other request is refused.
class OnlyPreviewSchemes : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString requested = info.requestUrl().scheme();
        if (requested != QLatin1String(kScheme) && requested != QLatin1String(kImageScheme) && requested != QLatin1String("data"))
            info.block(true);
    }
};

// Links open in the browser, never inside the preview.
class PreviewPage : public QWebEnginePage {
public:
    PreviewPage(QWebEngineProfile *profile, QObject *parent)
        : QWebEnginePage(profile, parent)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (type == NavigationTypeLinkClicked) {
            if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")
                || url.scheme() == QLatin1String("mailto"))
                QDesktopServices::openUrl(url);
            return false;
        }
        if (!isMainFrame)
            return !url.isLocalFile();
        return url.scheme() == QLatin1String("data") || url.scheme() == QString::fromLatin1(kScheme)
               || url.scheme() == QString::fromLatin1(kImageScheme) || url.scheme() == QLatin1String("about");
    }
};

QWebEngineProfile *previewProfile()
{
    static QWebEngineProfile *profile = [] {
        auto *made = new QWebEngineProfile(QStringLiteral("QuelboPreview"));
        made->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        made->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        auto *handler = new PreviewSchemeHandler(made);
        made->installUrlSchemeHandler(kScheme, handler);
        made->installUrlSchemeHandler(kImageScheme, handler);
        made->setUrlRequestInterceptor(new OnlyPreviewSchemes(made));
        return made;
    }();
    return profile;
}

PreviewSchemeHandler *schemeHandler()
{
    return static_cast<PreviewSchemeHandler *>(const_cast<QWebEngineUrlSchemeHandler *>(previewProfile()->urlSchemeHandler(kScheme)));
}

QString newNonce()
{
    QByteArray bytes(18, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64());
}

const QString kHead = QStringLiteral("<!doctype html>\n<html>\n<head>\n  <meta charset=\"utf-8\">\n"
                                     "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");

QString wrappedPage(const QString &body, bool isDark, const QString &nonce)
{
    return kHead + QStringLiteral("  <meta http-equiv=\"Content-Security-Policy\" content=\"") + QuelboHTMLPreviewWebView::contentPolicy(nonce)
           + QStringLiteral("\">\n  <style>") + QuelboHTMLPreviewWebView::previewCSS(isDark)
           + QStringLiteral("</style>\n</head>\n<body><main id=\"content\">") + body + QStringLiteral("</main></body>\n</html>");
}

// showdown and our converter over it; empty when either is missing.
QString converterScript()
{
    QString script;
    for (const QString &name : {QStringLiteral("ace/showdown.js"), QStringLiteral("ace/markdown.js")}) {
        QFile file(QuelboResources::path(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        script += QString::fromUtf8(file.readAll()) + u'\n';
    }
    return script;
}

} // namespace

QuelboHTMLPreviewWebView::QuelboHTMLPreviewWebView(QuelboEditorModelsRef model, const QUrl &fileURL, QWidget *parent)
    : QWebEngineView(parent)
    , model_(model)
    , fileURL_(fileURL)
{
    setPage(new PreviewPage(previewProfile(), this));
    if (isMarkdown(fileURL)) {
        const QString root = model ? model->projectURL.toLocalFile() : QString();
        const QString folder = QFileInfo(fileURL.toLocalFile()).absolutePath();
        // Images of the project, or of the file's folder when the file is not in it.
        const bool inProject = !root.isEmpty() && QuelboPathContainment::isInside(folder, root);
        imageToken_ = schemeHandler()->allowImagesUnder(inProject ? root : folder);
    }
    // Only our Markdown page has scripts (our converter, let in by a nonce);
    // an HTML or SVG file from the project runs none of its own.
    page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, isMarkdown(fileURL));
    page()->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    page()->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    page()->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    debounce_.setSingleShot(true);
    debounce_.setInterval(kDebounceMilliseconds);
    connect(&debounce_, &QTimer::timeout, this, [this] { render(renderGeneration, pendingDark_); });
    if (model) {
        // The typing renders again once it pauses.
        const auto update = [this] { updateFromWorkspace(isDarkAppearance()); };
        connect(&model->tabs, &QuelboEditorTabsModel::selectedFileChanged, this, update);
        connect(&model->saving, &QuelboDocumentSavingModel::saved, this, update);
        connect(&model->documents, &QuelboDocumentStateModel::editorRevisionChanged, this, update);
    }
    updateFromWorkspace(isDarkAppearance());
}

QuelboHTMLPreviewWebView::~QuelboHTMLPreviewWebView()
{
    if (!imageToken_.isEmpty())
        schemeHandler()->forgetImages(imageToken_);
}

bool QuelboHTMLPreviewWebView::isDarkAppearance() const { return QuelboChromeColors::isDarkAppearance(palette()); }

void QuelboHTMLPreviewWebView::changeEvent(QEvent *event)
{
    QWebEngineView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        updateFromWorkspace(isDarkAppearance());
}

bool QuelboHTMLPreviewWebView::isMarkdown(const QUrl &fileURL)
{
    const QString extension = QFileInfo(fileURL.path()).suffix().toLower();
    return extension == QLatin1String("md") || extension == QLatin1String("markdown");
}

void QuelboHTMLPreviewWebView::updateFromWorkspace(bool isDark)
{
    pendingDark_ = isDark;
    const RenderKey key{QuelboTextUtil::standardizedFileUrl(fileURL_), model_ ? model_->documents.editorRevision() : 0, isDark};
    if (renderedKey == key)
        return;
    renderedKey = key;
    ++renderGeneration;
    // The first page comes at once; later ones wait for typing to pause.
    if (renderGeneration == 1)
        render(renderGeneration, isDark);
    else
        debounce_.start();
}

void QuelboHTMLPreviewWebView::render(qint64 generation, bool isDark)
{
    auto build = [this, generation, isDark](const QString &text) {
        if (generation != renderGeneration)
            return; // a newer render supersedes this one
        // A Markdown page stands at its folder's address in the image scheme,
        // where the paths it names resolve to the project's images.
        const QString images = imageBase();
        const QString html = isMarkdown(fileURL_) ? markdownPageHTML(text, isDark, newNonce(), !images.isEmpty())
                                                  : pageHTML(text, fileURL_, isDark, newNonce());
        loadPage(html, images.isEmpty() ? QUrl::fromLocalFile(QFileInfo(fileURL_.toLocalFile()).absolutePath() + u'/') : QUrl(images),
                 generation);
    };
    auto fromDisk = [this] {
        const auto bytes = QuelboRegularFile::readAll(fileURL_.toLocalFile());
        return bytes ? QString::fromUtf8(*bytes) : QString();
    };
    if (!model_) {
        build(fromDisk());
        return;
    }
    model_->bridge.currentText().then(this, [build, fromDisk](const QuelboEditorResult<QString> &text) {
        build(text ? *text : fromDisk());
    });
}

void QuelboHTMLPreviewWebView::loadPage(const QString &html, const QUrl &baseURL, qint64 generation)
{
    connect(page(), &QWebEnginePage::loadFinished, this, [this, generation](bool) { Q_EMIT rendered(generation); },
            Qt::SingleShotConnection);
    const QByteArray bytes = html.toUtf8();
    if (bytes.size() > kInlinePageLimit)
        page()->load(schemeHandler()->publish(bytes, baseURL));
    else
        page()->setHtml(html, baseURL);
}

QString QuelboHTMLPreviewWebView::contentPolicy(const QString &nonce, bool projectImages)
{
    return QStringLiteral("default-src 'none'; script-src 'nonce-") + nonce + QStringLiteral("'; style-src 'unsafe-inline'; img-src data:")
           + (projectImages ? QStringLiteral(" ") + QString::fromLatin1(kImageScheme) + u':' : QString())
           + QStringLiteral("; font-src data:; media-src data:; base-uri 'none'; form-action 'none'");
}

QString QuelboHTMLPreviewWebView::imageBase() const
{
    if (imageToken_.isEmpty())
        return {};
    const QString folder = QFileInfo(fileURL_.toLocalFile()).absolutePath();
    const QString root = schemeHandler()->imageFolder(imageToken_);
    // The file's folder as the scheme names it: its path below the served folder.
    QString below = QDir(root).relativeFilePath(QFileInfo(folder).canonicalFilePath());
    if (below == QLatin1String("."))
        below.clear();
    QString base = QString::fromLatin1(kImageScheme) + QStringLiteral("://") + imageToken_ + u'/';
    for (const QString &part : below.split(u'/', Qt::SkipEmptyParts))
        base += QString::fromLatin1(QUrl::toPercentEncoding(part)) + u'/';
    return base;
}

QString QuelboHTMLPreviewWebView::pageHTML(const QString &text, const QUrl &fileURL, bool isDark, const QString &nonce)
{
    if (isMarkdown(fileURL))
        return markdownPageHTML(text, isDark, nonce);
    if (QFileInfo(fileURL.path()).suffix().toLower() == QLatin1String("svg"))
        return wrappedPage(text, isDark, nonce);
    return text;
}

QString QuelboHTMLPreviewWebView::markdownPageHTML(const QString &text, bool isDark, const QString &nonce, bool projectImages)
{
    const QString script = converterScript();
    if (script.isEmpty()) {
        QString escaped = text;
        escaped.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
        return wrappedPage(QStringLiteral("<pre>") + escaped + QStringLiteral("</pre>"), isDark, nonce);
    }
    // The converter's scripts hold no "</script>", so they are safe inline.
    return kHead + QStringLiteral("  <meta http-equiv=\"Content-Security-Policy\" content=\"") + contentPolicy(nonce, projectImages)
           + QStringLiteral("\">\n  <style>") + previewCSS(isDark)
           + QStringLiteral("</style>\n</head>\n<body><main id=\"content\"></main>\n  <script nonce=\"") + nonce + QStringLiteral("\">")
           + script + QStringLiteral("</script>\n  <script nonce=\"") + nonce
           + QStringLiteral("\">\n    const binary = atob('") + QuelboTextUtil::base64EncodedUTF8(text)
           + QStringLiteral("');\n    const bytes = new Uint8Array(binary.length);\n"
                            "    for (let i = 0; i < binary.length; ++i)\n      bytes[i] = binary.charCodeAt(i);\n"
                            "    const markdown = new TextDecoder().decode(bytes);\n"
                            "    quelboRenderMarkdown(document.getElementById('content'), markdown);\n"
                            "  </script>\n</body>\n</html>");
}

QString QuelboHTMLPreviewWebView::previewCSS(bool isDark)
{
    const QString scheme = isDark ? QStringLiteral("dark") : QStringLiteral("light");
    const QString background = isDark ? QStringLiteral("#111619") : QStringLiteral("#FFFFFF");
    const QString textColour = isDark ? QStringLiteral("#E7E9EC") : QStringLiteral("#202124");
    const QString line = isDark ? QStringLiteral("#343A40") : QStringLiteral("#DADCE0");
    const QString muted = isDark ? QStringLiteral("#AAB0B6") : QStringLiteral("#5F6368");
    return QStringLiteral(":root { color-scheme: ") + scheme
           + QStringLiteral("; }\nhtml, body { margin: 0; min-height: 100%; background: ") + background + QStringLiteral("; color: ")
           + textColour
           + QuelboStyle::sheet(QStringLiteral("; }\nbody { font: 15px/1.6 -apple-system, BlinkMacSystemFont, sans-serif; }\n"
                            "main { box-sizing: border-box; max-width: 900px; margin: 0 auto; padding: space(page) 34px 60px; }\n"
                            "h1, h2 { border-bottom: 1px solid "))
           + line
           + QStringLiteral("; padding-bottom: .28em; }\nh1, h2, h3, h4, h5, h6 { line-height: 1.25; }\na { color: #2997ff; }\n"
                            "code, pre { font-family: ui-monospace, SFMono-Regular, Menlo, monospace; }\ncode { background: ")
           + line + QuelboStyle::sheet(QStringLiteral("; border-radius: 4px; padding: .12em .32em; }\npre { overflow: auto; padding: space(wider); border: 1px solid "))
           + line + QStringLiteral("; border-radius: 8px; }\npre code { padding: 0; background: transparent; }\nblockquote { color: ")
           + muted + QStringLiteral("; border-left: 3px solid ") + line
           + QuelboStyle::sheet(QStringLiteral("; margin-left: 0; padding-left: space(broad); }\nimg, svg, video { max-width: 100%; height: auto; }\n"
                            "table { border-collapse: collapse; }\nth, td { border: 1px solid "))
           + line + QuelboStyle::sheet(QStringLiteral("; padding: space(small) space(medium); }"));
}
