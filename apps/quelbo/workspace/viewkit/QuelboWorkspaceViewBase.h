#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QPointer>
#include <QWidget>

class QLayout;
class QuelboWorkspaceModel;
class QuelboWorkspaceSession;
class QuelboConsoleController;
class QuelboDebugController;
class QuelboRunController;
class QuelboServicesController;
class QuelboTerminalSessions;
class QuelboToolRunController;

// The base of the project window's views: the window's session and its
// models, the ink of
// the selected theme in this widget's appearance, and one coalesced
// refresh after any burst of the changes the view subscribed to (with
// refreshOn) and of panel visibility or theme, so a view redraws once per
// turn of the event loop however many changes arrived. A view subscribes
// only to the models it shows: a run's output, say, refreshes none of the
// views that do not show it.
class QuelboWorkspaceViewBase : public QWidget {
    Q_OBJECT
public:
    // A view that is handed the models it shows through its own constructor.
    explicit QuelboWorkspaceViewBase(QWidget *parent = nullptr);
    explicit QuelboWorkspaceViewBase(QuelboWorkspaceSession &session, QWidget *parent = nullptr);

    QuelboWorkspaceSession &session() const;
    QuelboWorkspaceModel &model() const;
    QuelboRunController &execution() const;
    QuelboTerminalSessions &terminalSessions() const;
    QuelboConsoleController &console() const;
    QuelboDebugController &debugging() const;
    QuelboToolRunController &tools() const;
    QuelboServicesController &services() const;
    const QuelboChromeColors &ink() const { return ink_; }
    // Runs refresh() now instead of at the next turn; tests and the first
    // layout call it.
    void refreshNow();
    // How many times the view has brought itself up to date.
    int refreshCount() const { return refreshCount_; }
    // Takes every item out of a layout, hiding and deleting its widgets later.
    static void clearLayout(QLayout *layout);

protected:
    // Brings the view up to date with the model and the ink.
    virtual void refresh() = 0;
    void scheduleRefresh();
    // Refreshes after each emission of that signal of a model the view shows.
    template <typename Sender, typename Signal>
    void refreshOn(const Sender &sender, Signal signal)
    {
        connect(&sender, signal, this, &QuelboWorkspaceViewBase::scheduleRefresh);
    }
    // The view refreshes only while `owner` of the models it shows lives: a
    // window that outlives them (closing after its session went) draws
    // nothing from them any more.
    void refreshesWhile(const QObject &owner);
    void changeEvent(QEvent *event) override;

private:
    QPointer<QuelboWorkspaceSession> session_;
    QPointer<QuelboWorkspaceModel> model_;
    QPointer<const QObject> owner_;
    bool owned_ = false;
    QuelboChromeColors ink_;
    bool pending_ = false;
    // Made from a session: it refreshes only while the session's model lives.
    bool fromSession_ = false;
    int refreshCount_ = 0;
};
