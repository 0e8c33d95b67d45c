#pragma once

#include "QuelboPanelDisplayMode.h"
#include "QuelboResultsGutter.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include "apps/quelbo/workspace/chrome/model/QuelboResultsSurface.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelID.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;
class QuelboPanelOptionsMenu;
class QuelboRunController;
class QuelboServicesController;
class QuelboUnderlineTabButton;
class QuelboWindowIconButton;
class QuelboBookmarksModel;
class QuelboDebugSessionModel;
class QuelboGitModel;
class QuelboHelperStatusModel;
class QuelboLayoutModel;
class QuelboRunModel;
class QuelboTerminalsModel;
class QuelboToolResultsModel;
class QuelboWorkspaceWindowSurfaces;
struct QuelboWorkspaceWindowParts;

// The panel that shows one results surface: the header with a tab per
// visible results panel and the panel options, the row of execution tabs
// (Run, Debug, Python Console), the action gutter and the surface itself,
// or the Helper-required state for a surface that needs the Helper.
class QuelboResultsDock : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    // Surfaces whose panels are neither hidden nor detached, in declaration order.
    static QList<QuelboResultsSurface> visibleSurfaces(const QSet<QuelboWorkspacePanelID> &hidden,
                                                      const QSet<QuelboWorkspacePanelID> &detached);
    struct TabGroups {
        QList<QuelboResultsSurface> execution;
        QList<QuelboResultsSurface> others;
        bool operator==(const TabGroups &) const = default;
    };
    static TabGroups tabSurfaces(const QList<QuelboResultsSurface> &visible);
    static bool isHelperSurface(QuelboResultsSurface surface);
    static bool isTabSelected(QuelboResultsSurface tab, QuelboResultsSurface shown);
    static std::optional<QString> tabBadge(QuelboResultsSurface surface, qsizetype diagnosticsCount);

    // What the header row leaves out when the dock is narrow, in this
    // order: the "Results" title, then the selected tab's name (its icon and
    // tool tip stay), then the room between items narrows from 7 to 2.
    struct HeaderFit {
        bool title = true;
        bool selectedLabel = true;
        int spacing = 7;
        bool operator==(const HeaderFit &) const = default;
    };
    struct HeaderMetrics {
        int title = 0;         // the title's width
        int selectedLabel = 0; // what the selected tab's name adds to the tab
        int items = 0;         // every other item of the row, the tabs without that name
        int count = 0;         // how many items that is
    };
    static int headerWidth(const HeaderMetrics &metrics, HeaderFit fit);
    static HeaderFit headerFit(int available, const HeaderMetrics &metrics);

    struct Models {
        // The surface shown, the visible and detached panels.
        QuelboLayoutModel &layout;
        QuelboHelperStatusModel &helper;
        // What the gutter's buttons show and act on.
        QuelboRunModel &run;
        QuelboToolResultsModel &results;
        QuelboTerminalsModel &terminals;
        QuelboDebugSessionModel &debugger;
        QuelboGitModel &gitModel;
        QuelboBookmarksModel &bookmarks;
        QuelboRunController &execution;
        QuelboServicesController &services;
        QuelboWorkspaceWindowSurfaces &surfaces;

        // A window's dock, from the parts the window is made of.
        static Models of(const QuelboWorkspaceWindowParts &parts);
    };

    QuelboResultsDock(Models models, QuelboResultsSurface surface, QuelboPanelDisplayMode displayMode,
                      std::function<void()> closeDetached, QWidget *parent = nullptr);

    QuelboResultsSurface surface() const { return surface_; }
    // The docked dock follows the model's surface.
    void setSurface(QuelboResultsSurface surface);
    bool helperMissing() const;
    QList<QuelboResultsSurface> headerTabs() const { return shownTabs_; }
    QList<QuelboResultsGutter::Button> gutterButtons() const { return gutter_; }
    QWidget *surfaceContent() const { return content_; }
    // The height the shown surface needs with the dock's header above it
    // (0 when it asks for none).
    int neededHeight() const;
    QuelboPanelOptionsMenu *options() const { return options_; }

    void selectTab(QuelboResultsSurface surface);
    void movePanel();
    void minimizePanel();
    void removePanel();

    HeaderFit shownHeaderFit() const { return headerFit_; }

protected:
    void refresh() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QuelboResultsGutter::State gutterState() const;
    void buildHeader();
    void updateHeader();
    void fitHeader();
    void updateExecutionRow();
    void updateGutter();
    QuelboWindowIconButton *gutterButton(QuelboResultsGutter::Action action);
    void rebuildContent();
    void recolour();

    Models models_;
    QuelboRunController &execution_;
    QuelboServicesController &services_;
    QuelboWorkspaceWindowSurfaces &surfaces_;
    // The window's models live as long as its layout.
    QPointer<QuelboLayoutModel> alive_;

    QuelboResultsSurface surface_;
    QuelboPanelDisplayMode displayMode_;
    std::function<void()> closeDetached_;
    QWidget *header_;
    QHBoxLayout *headerRow_;
    QWidget *executionRow_;
    QHBoxLayout *executionLayout_;
    QWidget *gutterColumn_;
    QVBoxLayout *gutterLayout_;
    QVBoxLayout *contentHolder_;
    QWidget *content_ = nullptr;
    QuelboPanelOptionsMenu *options_ = nullptr;
    QList<QuelboResultsSurface> shownTabs_;
    QList<QuelboResultsGutter::Button> gutter_;
    struct Shown {
        QuelboResultsSurface surface;
        bool helperMissing;
        bool operator==(const Shown &) const = default;
    };
    std::optional<Shown> shownContent_;
    QWidget *headerTitle_ = nullptr;
    // Every tab the header can show, made once and shown or hidden.
    QHash<QuelboResultsSurface, QWidget *> tabs_;
    QWidget *selectedTab_ = nullptr;
    HeaderFit headerFit_;
    QList<QuelboUnderlineTabButton *> executionTabs_;
    // The gutter's buttons, one per action, and its dividers, made as first
    // needed and put in the order the surface shows them.
    QHash<int, QuelboWindowIconButton *> gutterButtons_;
    QList<QWidget *> gutterDividers_;
    QuelboChromeColors builtInk_;
};
