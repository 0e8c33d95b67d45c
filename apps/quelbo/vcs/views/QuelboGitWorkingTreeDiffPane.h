#pragma once

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

class QuelboGitModel;
class QuelboGitWorkingTreeDiffView;

// The working-tree diff in the editor area of a project window: the diff
// view over the window's published diff state, whose close button drops the
// diff (a load still running included) and returns the area to the file.
class QuelboGitWorkingTreeDiffPane : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    explicit QuelboGitWorkingTreeDiffPane(QuelboGitModel &git, QWidget *parent = nullptr);

    QuelboGitWorkingTreeDiffView *view() const { return view_; }

protected:
    void refresh() override;

private:
    QuelboGitModel &git_;
    QuelboGitWorkingTreeDiffView *view_;
};
