#pragma once

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>

class QuelboWorkspaceModel;
class QuelboWorkspaceSession;
class QuelboWorkspaceView;

// The top-level window of one project folder: it owns the folder's
// session (shared with the panels detached from it) and shows the
// workspace root view, with the project's language server ready while it
// is open.
class QuelboProjectWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit QuelboProjectWindow(std::shared_ptr<QuelboWorkspaceSession> session, QWidget *parent = nullptr);
    ~QuelboProjectWindow() override;

    QuelboWorkspaceSession &session() const { return *session_; }
    QuelboWorkspaceModel &model() const { return *model_; }
    QuelboWorkspaceView *workspaceView() const { return view_; }
    // The user-defaults key under which the window's frame is kept per project.
    static QString frameKey(const QUrl &projectURL);

    // What happens to the selected file's unsaved edits before the window
    // closes or the application quits.
    enum class UnsavedEdits {
        // The workspace's own flow: saved with autoSave on, otherwise the
        // user answers Save, Don't Save or Cancel.
        ask,
        // Nobody can be asked (the session ends): saved with autoSave on,
        // otherwise left unsaved on disk and logged.
        saveWithoutAsking,
    };
    // Settles the unsaved edits, the editor's latest text included; `done`
    // gets true once nothing stands in the way of closing, false when the
    // user cancelled or the save failed (its message shows, the window stays).
    void settleUnsavedEdits(UnsavedEdits how, std::function<void(bool settled)> done);
    // Closes the window once its unsaved edits are settled; `done` gets
    // whether it closed. Closing it any other way (its title bar, a menu)
    // goes through here with `ask`.
    void closeSettlingUnsavedEdits(UnsavedEdits how, std::function<void(bool closed)> done = {});

Q_SIGNALS:
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void saveFrame();
    // Starts the project's checker unless it runs, with the selected file.
    void prepareChecker();
    void finishSettling(bool settled);

    // Callers waiting for the edits being settled; several close requests
    // share the one question.
    QList<std::function<void(bool)>> settleWaiters_;
    bool settling_ = false;
    bool settled_ = false; // the next close goes through without asking

    std::shared_ptr<QuelboWorkspaceSession> session_;
    QuelboWorkspaceModel *model_;
    QuelboWorkspaceView *view_;
    bool closing_ = false;
    bool shown_ = false;
    bool checkerPrepared_ = false; // once the start has settled
    QTimer frameSave_; // moves and resizes come in bursts: the frame is written once they settle
};
