#pragma once

#include <QMainWindow>
#include <QTimer>

#include <memory>

class QuelboNativeWorkspaceModel;
class QuelboNativeWorkspaceView;

// The top-level window of one project folder: it owns the folder's
// workspace model (shared with the panels detached from it) and shows the
// workspace root view, with the project's language server ready while it
// is open.
class QuelboProjectWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit QuelboProjectWindow(std::shared_ptr<QuelboNativeWorkspaceModel> model, QWidget *parent = nullptr);
    ~QuelboProjectWindow() override;

    QuelboNativeWorkspaceModel &model() const { return *model_; }
    QuelboNativeWorkspaceView *workspaceView() const { return view_; }
    // The user-defaults key under which the window's frame is kept per project.
    static QString frameKey(const QUrl &projectURL);

Q_SIGNALS:
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void saveFrame();

    std::shared_ptr<QuelboNativeWorkspaceModel> model_;
    QuelboNativeWorkspaceView *view_;
    bool closing_ = false;
    bool shown_ = false;
    QTimer frameSave_; // moves and resizes come in bursts: the frame is written once they settle
};
