#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QPointer>
#include <QWidget>

// The base of the project window's views, each handed the models it shows
// through its own constructor: the ink of the selected theme in this
// widget's appearance, and one coalesced
// refresh after any burst of the changes the view subscribed to (with
// refreshOn) and of panel visibility or theme, so a view redraws once per
// turn of the event loop however many changes arrived. A view subscribes
// only to the models it shows: a run's output, say, refreshes none of the
// views that do not show it.
class QuelboWorkspaceViewBase : public QWidget {
    Q_OBJECT
public:
    explicit QuelboWorkspaceViewBase(QWidget *parent = nullptr);

    const QuelboChromeColors &ink() const { return ink_; }
    // Runs refresh() now instead of at the next turn; tests and the first
    // layout call it.
    void refreshNow();
    // How many times the view has brought itself up to date.
    int refreshCount() const { return refreshCount_; }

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
    QPointer<const QObject> owner_;
    bool owned_ = false;
    QuelboChromeColors ink_;
    bool pending_ = false;
    int refreshCount_ = 0;
};
