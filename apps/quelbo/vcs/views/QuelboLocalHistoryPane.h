#pragma once

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

class QuelboGitModel;
class QuelboGitWorkingTreeController;
class QuelboLocalHistoryView;

// A file's local history in the editor area of a project window: the
// history view over the window's published history state. Pressing a
// version asks the window to compare it, restoring puts it back into the
// file, and closing returns the area to the editor.
class QuelboLocalHistoryPane : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    // The window's Git model, whose history state the pane shows, and the
    // working tree that selects, restores and closes its versions.
    struct Models {
        QuelboGitModel &git;
        QuelboGitWorkingTreeController &workingTree;
    };

    explicit QuelboLocalHistoryPane(Models models, QWidget *parent = nullptr);

    QuelboLocalHistoryView *view() const { return view_; }

protected:
    void refresh() override;

private:
    Models models_;
    QuelboLocalHistoryView *view_;
};
