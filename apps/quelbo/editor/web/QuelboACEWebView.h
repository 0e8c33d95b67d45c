#pragma once

#include "apps/quelbo/workspace/model/QuelboEditorModels.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <utility>

class QuelboACEEditorCoordinator;
class QuelboACEKeyRoutingWebView;
class QuelboScriptMessageChannel;
class QLabel;

// The web code editor of a project window: the editor page showing the
// window's selected file. It stays while the selection moves between text
// files and follows the workspace, the theme and the light or dark appearance
// on its own.
class QuelboACEWebView : public QWidget {
    Q_OBJECT
public:
    explicit QuelboACEWebView(QuelboEditorModelsRef models, QWidget *parent = nullptr);
    ~QuelboACEWebView() override;

    QuelboACEEditorCoordinator *coordinator() const { return coordinator_; }
    QuelboACEKeyRoutingWebView *webView() const { return webView_; }
    bool isDarkAppearance() const;
    // Covers the page while a document takes long to reach it, so the file
    // shown before never stands under the new one's name.
    QWidget *loadingCover() const { return loadingCover_; }

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QuelboACEWebView(QuelboEditorModelsRef models, std::pair<QuelboACEKeyRoutingWebView *, QuelboScriptMessageChannel *> page,
                     QWidget *parent);
    void updateFromWorkspace();
    void updatePageBackground();
    void documentLoadStarted(const QUrl &url);
    void documentLoadEnded(const QUrl &url);
    void showLoadingCover();

    QuelboACEKeyRoutingWebView *webView_;
    QuelboACEEditorCoordinator *coordinator_;
    QuelboEditorModelsRef model_;
    QWidget *loadingCover_;
    QLabel *loadingLabel_;
    QTimer loadingDelay_;
    QUrl loading_;
};
