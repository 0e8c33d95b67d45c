#pragma once

#include "apps/quelbo/environment/services/model/QuelboDockerRules.h"
#include "apps/quelbo/environment/services/model/QuelboServicesSurfaceState.h"
#include "QuelboServicesViewModels.h"

#include "apps/quelbo/project/QuelboCloudServiceLink.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceLayoutModes.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QPointer>

#include <QHash>

#include <functional>

class QSplitter;
class QStackedWidget;
class QVBoxLayout;
class QuelboCloudController;
class QuelboDockerSection;
class QuelboServicesPlaceMemory;
class QuelboServicesSidebar;
class QuelboWorkspaceSurfaceFactories;

// The one view through which a project window shows the Docker engine and
// the project's Google Cloud, AWS and Azure accounts: a sidebar choosing
// the service (with the Docker tree and the project's linked services)
// beside or above the chosen service's detail. It reads the window's
// cloud controller and calls its operations; it never talks to the Helper.
// Each instance keeps its own view state, from the defaults on or, in a
// place a surface was shown before, from where that one left it.
class QuelboServicesSurface : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    // A cloud provider's detail view, made anew each time its service is chosen.
    using CloudDetailFactory = std::function<QWidget *(const QuelboServicesViewModels &, const QuelboChromeColors &, QWidget *parent)>;
    // Where the cloud providers' views plug in, one per cloud service (by
    // its QuelboServiceKind); a service without one shows an empty detail.
    // The window's surface factory hands its own set to each surface.
    using CloudDetails = QHash<int, CloudDetailFactory>;

    QuelboServicesSurface(QuelboServicesViewModels models, QuelboToolSurfaceLayout layout, QWidget *parent = nullptr,
                          CloudDetails cloudDetails = {});

    QuelboToolSurfaceLayout surfaceLayout() const { return layout_; }
    const QuelboServicesSurfaceState &viewState() const { return state_; }
    QuelboCloudController &cloud() const { return models_.cloud; }
    // Whether the Helper answers: the bridge mark and the first loads follow it.
    bool helperAvailable() const;
    QuelboHelperStatusModel &helperStatus() const { return models_.helperStatus; }

    // ---- The selection rules ------------------------------------------------------------
    void selectService(QuelboServiceKind service);
    void selectDockerOverview();
    // A Docker resource; a container also becomes the model's chosen container.
    void selectDockerItem(const QuelboDockerSelection &selection);
    void setDockerRootExpanded(bool expanded);
    void toggleDockerGroup(QuelboDockerGroup group);

    // ---- Actions ------------------------------------------------------------------------
    // Starts Docker Desktop; 5 seconds after an accepted start Docker is checked again.
    void openDockerDesktop();
    // Removes the link from the project and republishes the project's links.
    void unlinkCloudService(const QuelboCloudServiceLink &link);
    // Runs an item of a Docker tree menu for the row it was opened on.
    void runDockerMenuItem(const QuelboDockerRules::MenuItem &item, const QuelboDockerRules::Row &row);
    // Writes one plain-text string to the clipboard, replacing what it held.
    static void copyToClipboard(const QString &text);

    QSplitter *splitter() const { return splitter_; }
    QuelboServicesSidebar *sidebar() const { return sidebar_; }
    // The detail pane's current view: the Docker section or a cloud view.
    QWidget *detailView() const { return detail_; }
    QuelboDockerSection *dockerSection() const;

    // The delay between an accepted Docker Desktop start and the check
    // that follows it (5 s); tests shorten it.
    void setDockerLaunchDelay(int milliseconds) { dockerLaunchDelayMilliseconds_ = milliseconds; }

Q_SIGNALS:
    // The view state changed (selection, open groups, the launch).
    void viewStateChanged();

protected:
    void refresh() override;
    void showEvent(QShowEvent *event) override;

private:
    void viewStateDidChange(bool serviceChanged);
    void showDetail();
    void loadSelectedServiceIfNeeded();
    void finishDockerLaunch();

    QuelboServicesViewModels models_;
    QuelboToolSurfaceLayout layout_;
    CloudDetails cloudDetails_;
    int dockerLaunchDelayMilliseconds_ = 5000;
    QuelboServicesSurfaceState state_;
    QPointer<QuelboServicesPlaceMemory> memory_;
    QSplitter *splitter_;
    QuelboServicesSidebar *sidebar_;
    QStackedWidget *detailHost_;
    // The Docker section lives as long as the surface; a cloud pane is
    // made when its service is chosen and goes when another one is.
    QPointer<QuelboDockerSection> docker_;
    QPointer<QWidget> cloudDetail_;
    QPointer<QWidget> detail_;
    std::optional<QuelboServiceKind> detailService_;
    QuelboChromeColors detailInk_;
};

// Puts the services surface in the results dock and the right column.
void registerServicesSurface(QuelboWorkspaceSurfaceFactories &factories);
