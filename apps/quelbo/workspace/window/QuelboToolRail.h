#pragma once

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include "apps/quelbo/workspace/chrome/model/QuelboToolWindowID.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceLayoutModes.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelID.h"

#include <QList>
#include <QSet>

class QuelboLayoutModel;
class QuelboProjectSettingsModel;

class QMenu;
class QVBoxLayout;
class QuelboRailButton;

// The column of tool buttons at the window's left edge: the left-side tool
// windows in two groups (top slot, bottom slot), the menu of every panel
// with the hiding and restoring of panels, and the project settings.
class QuelboToolRail : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    static const QList<QuelboToolWindowID> &topGroup();
    static const QList<QuelboToolWindowID> &bottomGroup();
    // A group without the tool windows whose panels are hidden or detached.
    static QList<QuelboToolWindowID> visibleToolWindows(const QList<QuelboToolWindowID> &group,
                                                        const QSet<QuelboWorkspacePanelID> &hidden,
                                                        const QSet<QuelboWorkspacePanelID> &detached);
    struct ButtonState {
        bool isOpen = false;
        bool isActive = false;
        bool operator==(const ButtonState &) const = default;
    };
    // A tool window is open only while the left column shows: a narrow
    // window lets the column give way, and then no button says it is open.
    static ButtonState buttonState(QuelboToolWindowID tool, QuelboLeftSlot slot, QuelboToolWindowID leftTopTool,
                                   std::optional<QuelboToolWindowID> leftBottomTool, QuelboLeftSlot focusedSlot,
                                   bool leftColumnShown);

    // Where the tool windows are, and whether the project settings show.
    struct Models {
        QuelboLayoutModel &layout;
        QuelboProjectSettingsModel &projectSettings;
    };

    explicit QuelboToolRail(Models models, QWidget *parent = nullptr);

    QList<QuelboToolWindowID> shownToolWindows() const { return shown_; }
    QuelboRailButton *button(QuelboToolWindowID tool) const;
    // Whether the window shows its left column now (hidden by the user, or
    // given way to the editor in a narrow window); told by the window.
    void setLeftColumnShown(bool shown);

Q_SIGNALS:
    // The user chose a tool window with its button (after the layout showed it).
    void toolWindowChosen(QuelboToolWindowID tool);

public:
    QuelboRailButton *settingsButton() const { return settings_; }
    QMenu *moreToolWindowsMenu() const { return more_; }

    void toggleVisibility(QuelboWorkspacePanelID panel);
    void restoreAllPanels();

protected:
    void refresh() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildMenu();

    Models models_;
    QVBoxLayout *column_;
    QList<QuelboToolWindowID> shown_;
    QHash<QuelboToolWindowID, QuelboRailButton *> buttons_;
    QWidget *divider_;
    QWidget *moreButton_;
    QMenu *more_;
    QuelboRailButton *settings_;
    bool leftColumnShown_ = true;
    QString builtKey_; // what the column shows, so a refresh that changes nothing leaves it alone
    QuelboChromeColors builtInk_;
};
