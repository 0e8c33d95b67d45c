#pragma once

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

class QuelboLocalHistoryView;

// A file's local history in the editor area of a project window: the
// history view over the window's published history state. Pressing a
// version asks the window to compare it, restoring puts it back into the
// file, and closing returns the area to the editor.
class QuelboLocalHistoryPane : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    explicit QuelboLocalHistoryPane(QuelboWorkspaceSession &session, QWidget *parent = nullptr);

    QuelboLocalHistoryView *view() const { return view_; }

protected:
    void refresh() override;

private:
    QuelboLocalHistoryView *view_;
};
