#include "QuelboProjectWindow.h"

#include "QuelboDetachedPanelView.h"
#include "QuelboNativeWorkspaceView.h"
#include "QuelboWorkspaceOperations.h"

#include "apps/quelbo/runtime/QuelboBundledLanguageServerClient.h"
#include "apps/quelbo/workspace/model/QuelboNativeWorkspaceModel.h"

#include <QCloseEvent>
#include <QFileInfo>

QuelboProjectWindow::QuelboProjectWindow(std::shared_ptr<QuelboNativeWorkspaceModel> model, QWidget *parent)
    : QMainWindow(parent)
    , model_(std::move(model))
{
    QuelboDetachedPanelView::registerOwner(model_);
    setWindowTitle(QFileInfo(model_->projectURL().toLocalFile()).fileName());
    setMinimumSize(640, 600);
    resize(1060, 760);
    // The environment and services side attaches before the model's first
    // Git and package refreshes run.
    QuelboWorkspaceOperations::services(*model_);
    view_ = new QuelboNativeWorkspaceView(*model_, this);
    setCentralWidget(view_);
    QuelboBundledLanguageServerClient::prepareProject(model_->projectURL().toLocalFile());
}

QuelboProjectWindow::~QuelboProjectWindow()
{
    if (!closing_)
        view_->windowWillClose();
}

void QuelboProjectWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    view_->windowDidAppear();
}

void QuelboProjectWindow::closeEvent(QCloseEvent *event)
{
    if (!closing_) {
        closing_ = true;
        view_->windowWillClose();
        QuelboBundledLanguageServerClient::closeProject(model_->projectURL().toLocalFile());
        Q_EMIT closed();
    }
    event->accept();
}
