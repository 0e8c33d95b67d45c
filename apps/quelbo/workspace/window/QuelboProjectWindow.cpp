#include "QuelboProjectWindow.h"

#include "QuelboDetachedPanelView.h"
#include "QuelboNativeWorkspaceView.h"
#include "QuelboWorkspaceOperations.h"

#include "apps/quelbo/runtime/QuelboBundledLanguageServerClient.h"
#include "apps/quelbo/workspace/chrome/QuelboWorkspaceWindowStateStore.h"
#include "apps/quelbo/workspace/model/QuelboNativeWorkspaceModel.h"
#include "libs/platform/QuelboUserDefaults.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>

QuelboProjectWindow::QuelboProjectWindow(std::shared_ptr<QuelboNativeWorkspaceModel> model, QWidget *parent)
    : QMainWindow(parent)
    , model_(std::move(model))
{
    QuelboDetachedPanelView::registerOwner(model_);
    setWindowTitle(QFileInfo(model_->projectURL().toLocalFile()).fileName());
    setMinimumSize(640, 600);
    resize(1060, 760);
    // The window comes back where and as large as the user left it; Qt's
    // geometry record also keeps the maximised state and moves a frame from
    // a screen that is gone onto one that is there.
    const QString saved = QuelboUserDefaults::standard().value(frameKey(model_->projectURL())).toString();
    if (!saved.isEmpty())
        restoreGeometry(QByteArray::fromBase64(saved.toLatin1()));
    frameSave_.setSingleShot(true);
    frameSave_.setInterval(400);
    connect(&frameSave_, &QTimer::timeout, this, &QuelboProjectWindow::saveFrame);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (frameSave_.isActive())
            saveFrame();
    });
    // The environment and services side attaches before the model's first
    // Git and package refreshes run.
    QuelboWorkspaceOperations::services(*model_);
    view_ = new QuelboNativeWorkspaceView(*model_, this);
    setCentralWidget(view_);
    QuelboBundledLanguageServerClient::prepareProject(model_->projectURL().toLocalFile());
}

QuelboProjectWindow::~QuelboProjectWindow()
{
    if (frameSave_.isActive())
        saveFrame();
    if (!closing_)
        view_->windowWillClose();
}

void QuelboProjectWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    shown_ = true;
    view_->windowDidAppear();
}

QString QuelboProjectWindow::frameKey(const QUrl &projectURL)
{
    return QuelboWorkspaceWindowStateStore::keyPrefix(projectURL) + QStringLiteral("windowFrame");
}

void QuelboProjectWindow::saveFrame()
{
    frameSave_.stop();
    // Before the first show the frame is only the default, not the user's.
    if (!shown_)
        return;
    QuelboUserDefaults::standard().setValue(frameKey(model_->projectURL()), QString::fromLatin1(saveGeometry().toBase64()));
}

void QuelboProjectWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (shown_)
        frameSave_.start();
}

void QuelboProjectWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (shown_)
        frameSave_.start();
}

void QuelboProjectWindow::closeEvent(QCloseEvent *event)
{
    if (!closing_) {
        closing_ = true;
        saveFrame();
        view_->windowWillClose();
        QuelboBundledLanguageServerClient::closeProject(model_->projectURL().toLocalFile());
        Q_EMIT closed();
    }
    event->accept();
}
