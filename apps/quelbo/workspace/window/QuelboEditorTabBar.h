#pragma once

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceLayoutModes.h"
#include "libs/helper_protocol/QuelboGitChange.h"

#include <QList>
#include <QUrl>

#include <optional>

class QuelboDocumentStateModel;
class QuelboEditorTabsModel;
class QuelboGitModel;
class QuelboGitWorkingTreeController;
class QuelboWorkspaceSurfaceFactories;

class QHBoxLayout;
class QMenu;
class QScrollArea;
class QuelboWindowIconButton;

// The strip above the editor: one tab per open document and the controls
// that act on the selected one (editor, split and preview layouts, the
// comparison with HEAD, and the tab options).
class QuelboEditorTabBar : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    static bool hasPreview(const std::optional<QUrl> &selectedFileURL);
    // A layout is offered when it is the editor alone or the file previews.
    static bool viewModeEnabled(QuelboEditorViewMode mode, const std::optional<QUrl> &selectedFileURL);
    static QString viewModeTitle(QuelboEditorViewMode mode);
    static QString viewModeSymbol(QuelboEditorViewMode mode);
    // "Editor only  Ctrl+Alt+1": the title, two spaces and the key.
    static QString viewModeHelp(QuelboEditorViewMode mode);

    // The tabs and the selected file, its dirty mark, the comparison that
    // shows, the working tree's changes it compares, and the project their
    // paths are under.
    struct Models {
        QuelboEditorTabsModel &tabs;
        QuelboDocumentStateModel &documents;
        QuelboGitModel &git;
        QuelboGitWorkingTreeController &workingTree;
        QUrl projectURL;
        // Which comparisons the window can show.
        const QuelboWorkspaceSurfaceFactories &surfaces;
    };

    explicit QuelboEditorTabBar(Models models, QWidget *parent = nullptr);

    // The tabs' files in order, as shown.
    QList<QUrl> tabURLs() const;
    QWidget *tabWidget(int index) const;
    QuelboWindowIconButton *viewModeButton(QuelboEditorViewMode mode) const;
    QuelboWindowIconButton *compareButton() const { return compare_; }
    QMenu *optionsMenu() const { return options_; }
    QScrollArea *tabStrip() const { return scroll_; }
    // The button beside the strip that lists every tab, shown while the tabs
    // do not all fit; its menu is filled as it opens.
    QuelboWindowIconButton *tabListButton() const { return listButton_; }
    QMenu *tabListMenu() const { return tabList_; }

    // Whether the window has a local history pane to show a file's history in.
    bool canShowLocalHistory() const;

    void selectTab(const QUrl &fileURL);
    void closeTab(const QUrl &fileURL);
    void showLocalHistory(const QUrl &fileURL);
    void closeAllTabs();
    void setViewMode(QuelboEditorViewMode mode);

    QSize sizeHint() const override { return {400, 28}; }

protected:
    void refresh() override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Models models_;
    // Scrolls the strip so the selected tab shows whole and offers the list
    // when the tabs overflow.
    void placeTabs();
    void fillTabList();
    std::optional<QuelboHelperWire::GitChange> selectedChange() const;

    QScrollArea *scroll_;
    QWidget *strip_;
    QHBoxLayout *stripLayout_;
    QList<QWidget *> tabs_;
    QList<QUrl> shownURLs_;
    QList<QString> tabFolders_; // beside each tab's name where names clash
    QuelboWindowIconButton *listButton_;
    QMenu *tabList_;
    bool placing_ = false;
    QList<QuelboWindowIconButton *> modeButtons_;
    QuelboWindowIconButton *compare_;
    QuelboWindowIconButton *optionsButton_;
    QMenu *options_;
    QList<QAction *> modeActions_;
    QuelboChromeColors paintedInk_; // the bar's own line is redrawn only when its colours change
};
