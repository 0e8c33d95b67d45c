#pragma once

#include "QuelboWorkspaceCentreArea.h"
#include "QuelboWorkspaceWindowSurfaces.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

class QDialog;
class QHBoxLayout;
class QuelboEvaluateExpressionDialog;
class QuelboGitActionsController;
class QuelboRightColumn;
class QuelboStatusBar;
class QuelboToolRail;
class QuelboWorkspaceToolbar;
class QuelboRightToolRail;
class QuelboSplitter;
class QuelboWorkspaceConfirmations;

// The root view of a project window: the toolbar, the two tool rails, the
// centre area, the right column and the status bar over one workspace
// model, with the window's alerts and sheets, the navigation palette, and
// the model's hooks on showing, activating and closing the window.
class QuelboWorkspaceView : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    using Models = QuelboWorkspaceWindowParts;

    explicit QuelboWorkspaceView(Models models, QWidget *parent = nullptr);
    ~QuelboWorkspaceView() override;

    // The workspace model the window shows.
    QuelboWorkspaceModel &model() const { return model_; }

    const QuelboLiveSizes &liveSizes() const { return sizes_; }
    // The sizes as a splitter drag leaves them, before they are committed.
    void setLiveSizes(const QuelboLiveSizes &sizes) { sizes_ = sizes; }
    // Writes the four live sizes into the model and persists them.
    void commitPanelSizes();

    QuelboWorkspaceToolbar *toolbar() const { return toolbar_; }
    QuelboToolRail *toolRail() const { return rail_; }
    QuelboWorkspaceCentreArea *centreArea() const { return centre_; }
    QuelboRightColumn *rightColumn() const { return rightColumn_; }
    QuelboSplitter *rightSplitter() const { return rightSplitter_; }
    QuelboRightToolRail *rightRail() const { return rightRail_; }
    QuelboStatusBar *statusBar() const { return statusBar_; }
    QuelboWorkspaceConfirmations *confirmations() const { return confirmations_; }
    QuelboGitActionsController *gitActions() const { return git_; }
    QWidget *navigationPalette() const { return palette_; }

    // Evaluate Expression, offered while the program is paused (the Run
    // menu's "Evaluate Expression…"): opens the window's dialog, or brings
    // the open one forward. Nothing, and none returned, when not paused.
    QuelboEvaluateExpressionDialog *presentEvaluateExpression();
    QuelboEvaluateExpressionDialog *evaluateExpressionDialog() const;

    // The window's hooks: shown, made the key window, closed.
    // The keyboard goes into the tool window a command has just shown: the
    // left-column panel or the dock surface of `panel`, or the right column,
    // once it is shown (see QuelboKeyboardEntry for where in it).
    void enterToolWindow(QuelboWorkspacePanelID panel);
    void enterRightColumn();

    void windowDidAppear();
    void windowDidBecomeKey();
    void windowWillClose();

    QSize minimumSizeHint() const override { return {640, 600}; }

protected:
    void refresh() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void registerActive();
    void arrangeRightColumn();
    void updatePalette();

    QuelboWorkspaceModel &model_;
    // The workspace model's sub-models the view hands its children and drives.
    QuelboWorkspaceModelParts parts_;
    QuelboRunController &execution_;
    std::shared_ptr<QuelboWorkspaceWindowSurfaces> surfaces_;
    QuelboLiveSizes sizes_;
    QuelboGitActionsController *git_;
    QuelboWorkspaceToolbar *toolbar_;
    QuelboToolRail *rail_ = nullptr;
    QuelboWorkspaceCentreArea *centre_;
    QuelboSplitter *rightSplitter_;
    QuelboRightColumn *rightColumn_;
    QuelboRightToolRail *rightRail_ = nullptr;
    QuelboStatusBar *statusBar_;
    QHBoxLayout *workRow_;
    QuelboWorkspaceConfirmations *confirmations_;
    QPointer<QDialog> evaluateDialog_; // a QuelboEvaluateExpressionDialog
    QWidget *dimmer_ = nullptr;
    QWidget *palette_ = nullptr;
    std::optional<int> paletteMode_;
    bool appeared_ = false;
    bool closed_ = false;
    // The canvas is repainted only when its colour changes: a repaint of the
    // root is one of the whole window.
    QuelboChromeColors paintedInk_;
};
