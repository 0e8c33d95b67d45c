#pragma once

#include <QPointer>
#include <QWidget>

class QuelboACEEditorCoordinator;
class QuelboACEKeyRoutingWebView;
class QuelboWorkspaceModel;

// The web code editor of a project window: the editor page showing the
// window's selected file. It stays while the selection moves between text
// files and follows the workspace, the theme and the light or dark appearance
// on its own.
class QuelboACEWebView : public QWidget {
    Q_OBJECT
public:
    explicit QuelboACEWebView(QuelboWorkspaceModel *model, QWidget *parent = nullptr);
    ~QuelboACEWebView() override;

    QuelboACEEditorCoordinator *coordinator() const { return coordinator_; }
    QuelboACEKeyRoutingWebView *webView() const { return webView_; }
    bool isDarkAppearance() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateFromWorkspace();
    void updatePageBackground();

    QuelboACEKeyRoutingWebView *webView_;
    QuelboACEEditorCoordinator *coordinator_;
    QPointer<QuelboWorkspaceModel> model_;
};
