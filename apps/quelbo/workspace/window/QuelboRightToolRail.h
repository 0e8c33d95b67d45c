#pragma once

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceLayoutModes.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelID.h"

#include <QSet>

#include <functional>

class QuelboLayoutModel;

class QuelboRailButton;

// The narrow rail at the window's right edge: it opens, switches and closes
// the right column's surfaces and opens the product feedback window.
class QuelboRightToolRail : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    static bool isPanelAvailable(QuelboWorkspacePanelID panel, const QSet<QuelboWorkspacePanelID> &hidden,
                                 const QSet<QuelboWorkspacePanelID> &detached);

    // `showFeedback` opens the product feedback window; none: the button is off.
    QuelboRightToolRail(QuelboLayoutModel &layout, std::function<void()> showFeedback, QWidget *parent = nullptr);

    // Whether the surface shows now: asked for, and its column not given
    // way to the editor in a narrow window.
    bool isShowing(QuelboRightColumnSurface surface) const;
    // Told by the window as it lays out its columns.
    void setColumnShown(bool shown);
    QuelboRailButton *button(QuelboRightColumnSurface surface) const;
    QuelboRailButton *feedbackButton() const { return feedback_; }

protected:
    void refresh() override;
    void paintEvent(QPaintEvent *event) override;

private:
    QuelboLayoutModel &layout_;
    QuelboRailButton *assistant_;
    QuelboRailButton *services_;
    QuelboRailButton *ollama_;
    QuelboRailButton *feedback_;
    bool columnShown_ = true;
    QuelboChromeColors paintedInk_; // the rail's card is redrawn only when its colours change
};
