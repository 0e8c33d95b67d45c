#include "QuelboACEWebView.h"

#include "QuelboACEAppearance.h"
#include "QuelboACEEditorCoordinator.h"
#include "QuelboACEKeyRoutingWebView.h"
#include "QuelboACEPagePreload.h"

#include "apps/quelbo/foundation/QuelboAfterStart.h"
#include "apps/quelbo/foundation/web/QuelboPageScripts.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboDebugSessionModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorModels.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboBookmarksModel.h"
#include "apps/quelbo/workspace/model/QuelboRunModel.h"
#include "apps/quelbo/workspace/model/QuelboToolResultsModel.h"
#include "libs/utilities/QuelboStartupTrace.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QBoxLayout>
#include <QWebEnginePage>

namespace {

// The page that started loading while the window was built, else a new one;
// the layout takes either in.
std::pair<QuelboACEKeyRoutingWebView *, QuelboScriptMessageChannel *> loadingOrNewView()
{
    if (const auto early = QuelboACEPagePreload::take())
        return {early->view, early->messages};
    return {new QuelboACEKeyRoutingWebView, nullptr};
}

} // namespace

QuelboACEWebView::QuelboACEWebView(QuelboEditorModelsRef model, QWidget *parent)
    : QuelboACEWebView(model, loadingOrNewView(), parent)
{
}

QuelboACEWebView::QuelboACEWebView(QuelboEditorModelsRef model,
                                   std::pair<QuelboACEKeyRoutingWebView *, QuelboScriptMessageChannel *> page, QWidget *parent)
    : QWidget(parent)
    , webView_(page.first)
    , coordinator_(new QuelboACEEditorCoordinator(model, this))
    , model_(model)
    , loadingCover_(new QWidget(this))
    , loadingLabel_(new QLabel(loadingCover_))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(webView_);

    // A short load shows no cover: only one still under way after a moment.
    loadingCover_->setAutoFillBackground(true);
    auto *coverLayout = new QHBoxLayout(loadingCover_);
    coverLayout->addStretch(1);
    coverLayout->addWidget(new QuelboSpinner(14, loadingCover_), 0, Qt::AlignVCenter);
    coverLayout->addSpacing(QuelboSpacing::regular);
    loadingLabel_->setFont(QuelboStyle::font(QuelboTextSize::body));
    loadingLabel_->setTextFormat(Qt::PlainText);
    coverLayout->addWidget(loadingLabel_, 0, Qt::AlignVCenter);
    coverLayout->addStretch(1);
    loadingCover_->hide();
    loadingDelay_.setSingleShot(true);
    loadingDelay_.setInterval(300);
    connect(&loadingDelay_, &QTimer::timeout, this, &QuelboACEWebView::showLoadingCover);
    connect(coordinator_, &QuelboACEEditorCoordinator::documentLoadStarted, this, &QuelboACEWebView::documentLoadStarted);
    connect(coordinator_, &QuelboACEEditorCoordinator::documentLoadFinished, this, &QuelboACEWebView::documentLoadEnded);
    connect(coordinator_, &QuelboACEEditorCoordinator::documentLoadFailed, this, &QuelboACEWebView::documentLoadEnded);
    setFocusProxy(webView_); // focusing the editor puts the keyboard in its page
    updatePageBackground();
    coordinator_->isDark = isDarkAppearance();
    if (page.second)
        coordinator_->adoptLoadingPage(webView_, page.second);
    else
        coordinator_->attachWebView(webView_);
    if (model) {
        // The document and its marks: breakpoints, the debugger's line, problems.
        model->observeShown(this, [this] { updateFromWorkspace(); });
    }
    connect(&QuelboThemeManager::shared(), &QuelboThemeManager::changed, this, &QuelboACEWebView::updateFromWorkspace);
    // The start has settled once the first document is on screen.
    if (QuelboAfterStart::isWaiting() || QuelboStartupTrace::enabled())
        connect(coordinator_, &QuelboACEEditorCoordinator::documentLoadFinished, this, [this] {
            afterNextPageFrame(webView_, [] {
                QuelboStartupTrace::mark("document-shown");
                QuelboAfterStart::settle();
            });
        }, Qt::SingleShotConnection);
    updateFromWorkspace();
}

// Taken apart in order while this widget is whole: the coordinator first, so
// that replies to page calls still on their way (they arrive as the page goes)
// find no view to call again, which would make the dying view build a new
// page; then the web view, while its parent and layout still exist.
QuelboACEWebView::~QuelboACEWebView()
{
    coordinator_->dismantle();
    delete coordinator_;
    delete webView_;
}

void QuelboACEWebView::documentLoadStarted(const QUrl &url)
{
    loading_ = url;
    if (!loadingCover_->isVisible())
        loadingDelay_.start();
}

void QuelboACEWebView::documentLoadEnded(const QUrl &url)
{
    if (url != loading_)
        return; // an older document; the newer one is still on its way
    loading_.clear();
    loadingDelay_.stop();
    loadingCover_->hide();
}

void QuelboACEWebView::showLoadingCover()
{
    if (loading_.isEmpty())
        return;
    const QuelboChromeColors ink = QuelboChromeColors::current(this);
    QPalette colours = loadingCover_->palette();
    colours.setColor(QPalette::Window, webView_->page()->backgroundColor());
    colours.setColor(QPalette::WindowText, ink.colour(QuelboColourRole::muted));
    loadingCover_->setPalette(colours);
    loadingLabel_->setText(QStringLiteral("Opening \u201c%1\u201d\u2026").arg(QFileInfo(loading_.toLocalFile()).fileName()));
    loadingCover_->setGeometry(rect());
    loadingCover_->raise();
    loadingCover_->show();
}

void QuelboACEWebView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    loadingCover_->setGeometry(rect());
}

bool QuelboACEWebView::isDarkAppearance() const { return QuelboChromeColors::isDarkAppearance(palette()); }

void QuelboACEWebView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        updateFromWorkspace();
}

void QuelboACEWebView::updateFromWorkspace()
{
    updatePageBackground();
    coordinator_->update(isDarkAppearance());
}

void QuelboACEWebView::updatePageBackground()
{
    // The editor theme's own background (the theme's panel colour when its
    // file cannot be read): the page shows it until the editor has its theme,
    // so a new page never flashes a colour of its own. Never a translucent
    // colour: the engine then draws its view above every sibling widget, and
    // the window's overlays (the navigation palette, its dimmed layer) would
    // vanish behind the editor on screen.
    QColor background = QuelboACEAppearance::editorBackground(QuelboThemeManager::shared().selectedTheme(), isDarkAppearance())
                            .value_or(QuelboChromeColors::current(this).colour(QuelboColourRole::panel))
                            .toRgb();
    background.setAlpha(255);
    if (webView_->page()->backgroundColor() != background)
        webView_->page()->setBackgroundColor(background);
}
