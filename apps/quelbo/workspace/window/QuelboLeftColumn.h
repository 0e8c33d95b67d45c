#pragma once

#include "QuelboPanelDisplayMode.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include "apps/quelbo/workspace/chrome/model/QuelboToolWindowID.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceLayoutModes.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelID.h"

#include <functional>
#include <optional>

class QuelboGitModel;
class QuelboHelperStatusModel;
class QuelboLayoutModel;
class QuelboWorkspaceWindowSurfaces;

class QVBoxLayout;
class QuelboPanelHeader;
class QuelboPanelOptionsMenu;

// One panel of the left column (or of a detached window): the header with
// the tool window's title and options, the tool window's command bar, and
// its view.
class QuelboLeftColumn : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    struct Models {
        // Which tool window the slot shows, and where panels go.
        QuelboLayoutModel &layout;
        // Whether the Helper runs, which the commit panel needs.
        QuelboHelperStatusModel &helper;
        // What the commit panel's Refresh reads again.
        QuelboGitModel &git;
        QuelboWorkspaceWindowSurfaces &surfaces;
    };

    QuelboLeftColumn(Models models, QuelboLeftSlot slot, std::optional<QuelboToolWindowID> fixedTool,
                          QuelboPanelDisplayMode displayMode, std::function<void()> closeDetached, QWidget *parent = nullptr);

    std::optional<QuelboToolWindowID> displayedTool() const;
    QuelboLeftSlot slot() const { return slot_; }
    QuelboPanelHeader *header() const { return header_; }
    QuelboPanelOptionsMenu *options() const { return options_; }
    QWidget *content() const { return content_; }
    // The caret goes into the panel's first text field, if it has one.
    void focusFirstField();

    void focusSlot();

protected:
    void refresh() override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void rebuild(std::optional<QuelboToolWindowID> tool);
    void move(QuelboWorkspacePanelID panel);
    void minimize(QuelboWorkspacePanelID panel);
    void remove(QuelboWorkspacePanelID panel);

    QuelboLayoutModel &layout_;
    QuelboHelperStatusModel &helper_;
    QuelboGitModel &git_;
    QuelboWorkspaceWindowSurfaces &surfaces_;
    QuelboLeftSlot slot_;
    std::optional<QuelboToolWindowID> fixedTool_;
    QuelboPanelDisplayMode displayMode_;
    std::function<void()> closeDetached_;
    QVBoxLayout *column_;
    QuelboPanelHeader *header_ = nullptr;
    QuelboPanelOptionsMenu *options_ = nullptr;
    QWidget *bar_ = nullptr;
    QWidget *content_ = nullptr;
    bool built_ = false;
    std::optional<QuelboToolWindowID> builtTool_;
    bool builtHelper_ = false;
    QuelboChromeColors builtInk_;
};
