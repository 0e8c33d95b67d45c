/*
 * Shows the guide in a top-level window: a chapter list beside a web view whose content changes by
 * script calls, not by navigation. The page itself comes from a local folder served under a
 * private URL scheme. Loader signals refill the list or renew the search marks, and a change of
 * the list's current item sets selected_. followSelection and chooseChapter both end in
 * showChapter, which runs one script and emits chapterShown when the page has answered. Nothing is
 * sent to the page until loadFinished has set ready_; that handler then catches up with the
 * selection.
 */
#include "QuelboGuideWindow.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/web/QuelboPageScripts.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/learn/QuelboGuideChapterLoader.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "libs/platform/QuelboResources.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <algorithm>

namespace {

const QByteArray kScheme = "quelbo-guide";
const QString kHost = QStringLiteral("guide");

// The scheme must be known before the web engine starts.
void registerGuideScheme()
{
    QWebEngineUrlScheme scheme(kScheme);
    // Host syntax gives these addresses a host but no port or user name, so comparing url.host()
    // with kHost is enough to recognise them.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}
// Runs during static initialisation, before main(). Statics of one file are built in the order
// they are defined, so kScheme must stay above this line.
Q_CONSTRUCTOR_FUNCTION(registerGuideScheme)

// Serves the files of the guide's page folder and nothing else: a path that
// leads out of the folder, by ".." or a link, is refused.
class GuideSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    // The canonical path has its links resolved, like the request paths compared with it later. It
    // is empty when the folder does not exist, and then requestStarted denies every request.
    GuideSchemeHandler(const QString &folder, QObject *parent)
        : QWebEngineUrlSchemeHandler(parent)
        , folder_(QFileInfo(folder).canonicalFilePath())
    {
    }

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const QUrl url = job->requestUrl();
        if (folder_.isEmpty() || url.host() != kHost || job->requestMethod() != "GET") {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        // cleanPath folds ".." first, then canonicalFilePath resolves links and returns an empty
        // string for a missing file. With the folder /g, a request for /../x.txt becomes /x.txt,
        // which fails the containment test below if it exists.
        const QString path = QFileInfo(QDir::cleanPath(folder_ + u'/' + url.path(QUrl::FullyDecoded))).canonicalFilePath();
        if (path.isEmpty() || !QuelboPathContainment::isInside(path, folder_, QuelboPathContainment::Mode::strictlyInside)
            || !QFileInfo(path).isFile()) {
            // An empty path means that no such file exists; a path that is outside the folder or
            // is not a plain file counts as denied.
            job->fail(path.isEmpty() ? QWebEngineUrlRequestJob::UrlNotFound : QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        // The job reads from the file after this function has returned, so the file is the job's
        // child and lives exactly as long as it does.
        auto *file = new QFile(path, job);
        if (!file->open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        job->reply(contentType(path), file);
    }

private:
    static QByteArray contentType(const QString &path)
    {
        // Lower-casing makes "A.PNG" count as png. A suffix not listed here is served as plain
        // bytes.
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QLatin1String("html"))
            return "text/html;charset=utf-8";
        if (suffix == QLatin1String("js"))
            return "text/javascript;charset=utf-8";
        if (suffix == QLatin1String("css"))
            return "text/css;charset=utf-8";
        if (suffix == QLatin1String("png"))
            return "image/png";
        if (suffix == QLatin1String("svg"))
            return "image/svg+xml";
        return "application/octet-stream";
    }

    QString folder_;
};

// A string as a JavaScript expression: the text reaches the page unchanged
// whatever quotes, backslashes or line breaks it holds.
QString scriptString(const QString &text)
{
    // The text is wrapped in an array of one element because a QJsonDocument holds only an array
    // or an object at its top level. The text a"b becomes ["a\"b"][0], which evaluates to a"b
    // again.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json) + QStringLiteral("[0]");
}

} // namespace

bool QuelboGuidePage::isGuideAddress(const QUrl &url)
{
    return url.scheme() == QLatin1String(kScheme) && url.host() == kHost;
}

// Returning false cancels the navigation, so a web address is opened outside while the page stays
// where it is. Type and frame are ignored: the same answer holds for clicks, scripts and
// subframes.
bool QuelboGuidePage::acceptNavigationRequest(const QUrl &url, NavigationType, bool)
{
    if (isGuideAddress(url))
        return true;
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
        if (openExternally)
            openExternally(url);
        else
            QDesktopServices::openUrl(url);
    }
    return false;
}

QWebEnginePage *QuelboGuidePage::createWindow(WebWindowType)
{
    // A link meant for a new window comes through this page's own check.
    return this;
}

QUrl QuelboGuideWindow::pageAddress()
{
    return QUrl(QString::fromLatin1(kScheme) + QStringLiteral("://") + kHost + QStringLiteral("/indexmd.html"));
}

QuelboGuideWindow::QuelboGuideWindow(QuelboGuideChapterLoader &loader, const QString &pageFolder, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , loader_(loader)
{
    setObjectName(QStringLiteral("QuelboGuideWindow"));
    setWindowTitle(QStringLiteral("Learn"));
    setMinimumSize(minimumContentSize);
    resize(900, 640);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *toolbar = new QToolBar(this);
    auto *spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    search_ = new QLineEdit(toolbar);
    search_->setPlaceholderText(QStringLiteral("Search"));
    search_->setClearButtonEnabled(true);
    search_->setFixedWidth(QuelboExtent::regular);
    search_->setAccessibleName(QStringLiteral("Search the guide"));
    toolbar->addWidget(search_);
    layout->addWidget(toolbar);

    auto *split = new QSplitter(Qt::Horizontal, this);
    list_ = new QuelboSidebarList(split);
    list_->setMinimumWidth(QuelboExtent::narrow);
    // A long title is cut short with its full text in the tooltip; the list
    // never scrolls sideways.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideRight);
    list_->setUniformItemSizes(true);
    // Drawn like the settings window's sidebar.
    list_->setObjectName(QStringLiteral("guideChapters"));
    list_->setSpacing(QuelboSpacing::hairline);
    list_->setPadding({QuelboSpacing::regular, QuelboSpacing::medium, QuelboSpacing::regular, QuelboSpacing::medium});
    list_->setHoverColour(QuelboStyle::colour(QuelboColourRole::hover, this));
    list_->setAccessibleName(QStringLiteral("Chapters"));
    // The guide's own profile: nothing it shows is kept on disk, and its
    // scheme is served by this window alone.
    auto *profile = new QWebEngineProfile(this);
    profile->installUrlSchemeHandler(kScheme, new GuideSchemeHandler(pageFolder, profile));
    page_ = new QuelboGuidePage(profile, this);
    QWebEngineSettings *settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    view_ = new QWebEngineView(split);
    view_->setPage(page_);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    // The order of these two calls fixes the list as pane 0 and the view as pane 1, which the
    // stretch factor below relies on: extra width goes to the view.
    split->addWidget(list_);
    split->addWidget(view_);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 680});
    layout->addWidget(split, 1);

    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) { loader_.setSearch(text); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { loader_.setSearch(search_->text()); });
    connect(&loader_, &QuelboGuideChapterLoader::chaptersChanged, this, &QuelboGuideWindow::fillList);
    connect(&loader_, &QuelboGuideChapterLoader::searchChanged, this, &QuelboGuideWindow::highlightSearch);
    // The item is null when the list has no current row. Changes made by fillList do not arrive
    // here, because it blocks the list's signals.
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            chooseChapter(item->data(Qt::UserRole).toLongLong());
    });
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        ready_ = ok;
        // A freshly loaded page shows no chapter, whatever was sent before. With selected_ at 1,
        // resetting to 0 makes followSelection see a difference and send chapter 1 again.
        requested_ = 0;
        if (ok)
            followSelection();
    });
    search_->setText(loader_.search());
    // The page is not loaded yet, so this only fills the rows; the loadFinished handler shows the
    // chapter.
    fillList();
    page_->load(pageAddress());
    restoredFrame_ = restoreFrame();
    // Up to here saveFrame ignores the move and resize events that the constructor causes.
    building_ = false;
}

QuelboGuideWindow::~QuelboGuideWindow()
{
    // The page goes before its profile, which is a child of this window too.
    delete view_;
    // Deleting a child by hand also removes it from its parent, so the QWidget destructor does not
    // delete it a second time.
    delete page_;
}

QString QuelboGuideWindow::frameKey() { return QStringLiteral("NSWindow Frame ") + frameAutosaveName; }

void QuelboGuideWindow::showWindow()
{
    if (!isVisible() && !restoredFrame_) {
        QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect available = screen->availableGeometry();
            QRect frame(QPoint(), size());
            // On a screen with 1920 x 1040 available, a 900 x 640 window lands at 510, 200. On 800
            // x 600 centring gives -50, -20, which the limits below raise to 0, 0.
            frame.moveCenter(available.center());
            // A screen smaller than the window keeps the title bar on it.
            move(std::max(frame.left(), available.left()), std::max(frame.top(), available.top()));
        }
    }
    show();
    // show() leaves a minimised window minimised. Only that flag is cleared, so a maximised window
    // stays maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

bool QuelboGuideWindow::restoreFrame()
{
    const QJsonArray frame = QuelboSettingsStore::standard().value(frameKey()).toArray();
    if (frame.size() != 4)
        return false;
    const QRect saved(frame[0].toInt(), frame[1].toInt(), frame[2].toInt(), frame[3].toInt());
    // The saved size is used even if the position turns out to be unusable, but never below the
    // minimum: 500 x 650 becomes 700 x 650.
    resize(saved.size().expandedTo(minimumContentSize));
    // A frame saved on a screen that is gone keeps its size but is centred anew.
    for (QScreen *screen : QGuiApplication::screens()) {
        // A frame saved at x = 2000 touches no screen when the only one is 1920 wide. The function
        // then returns false and showWindow centres the window.
        if (screen->availableGeometry().intersects(saved)) {
            move(saved.topLeft());
            return true;
        }
    }
    return false;
}

void QuelboGuideWindow::saveFrame()
{
    if (building_ || !isVisible())
        return;
    // pos() and move() include the window's decoration while width(), height() and resize() leave
    // it out, so saving and restoring use matching measures.
    QuelboSettingsStore::standard().setValue(frameKey(), QJsonArray{pos().x(), pos().y(), width(), height()});
    restoredFrame_ = true;
}

void QuelboGuideWindow::closeEvent(QCloseEvent *event)
{
    // The window still counts as visible while the event is handled, so saveFrame does not turn
    // this call away.
    saveFrame();
    QWidget::closeEvent(event);
}

void QuelboGuideWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    saveFrame();
}

void QuelboGuideWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    saveFrame();
}

QuelboGuideWindow *QuelboGuideWindow::showShared()
{
    // The pointer becomes null when the window is deleted, so a later call would build a new one.
    static QPointer<QuelboGuideWindow> window;
    if (!window) {
        window = new QuelboGuideWindow(QuelboGuideChapterLoader::shared(), QuelboResources::path(QStringLiteral("Markdown")));
        // Closing only hides the window, which keeps the loaded page and the chosen chapter for
        // the next opening.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // Its page goes while the web engine still runs: the engine shuts
        // down as the application ends and must find no page left.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, window, [] { delete window.data(); });
    }
    window->showWindow();
    return window;
}

void QuelboGuideWindow::fillList()
{
    // Refilling is not a choice by the user. Without the blocker, setCurrentItem would reach
    // chooseChapter and send the chapter again even if the page already has it; followSelection
    // decides that at the end.
    const QSignalBlocker blocker(list_);
    list_->clear();
    const QIcon icon(QuelboIcons::pixmap(QStringLiteral("list.bullet"), palette().color(QPalette::WindowText), 14, devicePixelRatioF()));
    QListWidgetItem *current = nullptr;
    for (const QuelboGuideChapterPointer &chapter : loader_.chapters()) {
        auto *item = new QListWidgetItem(icon, chapter->title(), list_);
        item->setToolTip(chapter->title());
        // The row carries the chapter's own index, since a search shifts the row numbers.
        item->setData(Qt::UserRole, chapter->index());
        if (chapter->index() == selected_)
            current = item;
    }
    if (current)
        list_->setCurrentItem(current);
    followSelection();
}

// The pane shows the chosen chapter while the list shows it; a search that
// hides it empties the pane, and the chapter comes back with its row. The
// choice itself stays until the user picks another chapter.
void QuelboGuideWindow::followSelection()
{
    if (!ready_)
        return;
    const bool listed = std::any_of(loader_.chapters().begin(), loader_.chapters().end(),
                                    [this](const QuelboGuideChapterPointer &chapter) { return chapter->index() == selected_; });
    // Say chapter 3 is selected and requested. A search that hides it sends 0; clearing the search
    // finds 0 != 3 and sends 3 again. If nothing changed, neither branch runs and the page is left
    // alone.
    if (listed && requested_ != selected_)
        showChapter(selected_);
    else if (!listed && requested_ != 0)
        showChapter(0);
}

void QuelboGuideWindow::chooseChapter(qint64 index)
{
    // Recorded even while the page is loading, so that the loadFinished handler can show it later.
    selected_ = index;
    showChapter(index);
}

void QuelboGuideWindow::showChapter(qint64 index)
{
    if (!ready_)
        return;
    // Index 0 names no chapter: the pane is emptied.
    QString content;
    if (index != 0) {
        const auto &loaded = loader_.loadedChapters();
        const auto chapter = std::find_if(loaded.begin(), loaded.end(),
                                          [index](const QuelboGuideChapterPointer &c) { return c->index() == index; });
        // requested_ is still unchanged here, so the next followSelection tries this chapter
        // again.
        if (chapter == loaded.end())
            return;
        content = (*chapter)->content();
    }
    // Set before the script runs, so that a followSelection in the meantime does not send the same
    // chapter twice. shown_ follows only when the page has answered.
    requested_ = index;
    const QPointer<QuelboGuideWindow> self(this);
    // Lightness runs from 0 to 255. It is read anew for each chapter, so a change of theme reaches
    // the page with the next one shown.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    runPageScript(view_, QStringLiteral("guidePage.setDark(") + (dark ? QStringLiteral("true") : QStringLiteral("false"))
                             + QStringLiteral("); guidePage.highlight(") + scriptString(loader_.search()) + QStringLiteral("); guidePage.show(")
                             + scriptString(content) + u')')
        .then(this, [self, index](const std::expected<std::optional<QVariant>, QuelboPageScriptError> &) {
            if (!self)
                return;
            self->shown_ = index;
            Q_EMIT self->chapterShown(index);
        });
}

void QuelboGuideWindow::highlightSearch()
{
    // Before the page is ready nothing is lost, because showChapter sends the search words along
    // with the chapter.
    if (ready_)
        runPageScript(view_, QStringLiteral("guidePage.highlight(") + scriptString(loader_.search()) + u')');
}

void registerGuideWindow(QuelboWorkspaceSurfaceFactories &factories)
{
    // Registering creates no window; the first call of showGuide does.
    factories.showGuide = [] { QuelboGuideWindow::showShared(); };
}
