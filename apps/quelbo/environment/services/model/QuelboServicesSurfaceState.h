#pragma once

#include <QSet>
#include <QString>

// The services the surface shows, in the order its sidebar lists them.
enum class QuelboServiceKind { docker, gcp, aws, azure };
// The Docker tree's groups, in the order the tree lists them.
enum class QuelboDockerGroup { containers, images, networks, volumes };

// What the Docker detail shows: the engine overview, or one resource by
// the identifier its row carries (a container's ID, an image's
// "ID:repository:tag" key, a network's ID, a volume's name).
struct QuelboDockerSelection {
    enum class Kind { overview, container, image, network, volume };
    Kind kind = Kind::overview;
    QString identifier;

    static QuelboDockerSelection overview() { return {}; }
    bool operator==(const QuelboDockerSelection &) const = default;
};

// One services surface's own state: which service is shown, how the
// Docker tree is opened, what the Docker detail shows and whether Docker
// Desktop is being launched. Each surface starts afresh and keeps it only
// while it lives; the model never writes it. The operations are the
// sidebar's selection rules.
class QuelboServicesSurfaceState {
public:
    QuelboServiceKind selectedService() const { return selectedService_; }
    bool dockerRootExpanded() const { return dockerRootExpanded_; }
    bool isGroupExpanded(QuelboDockerGroup group) const { return expandedGroups_.contains(int(group)); }
    const QuelboDockerSelection &dockerSelection() const { return dockerSelection_; }
    bool dockerLaunching() const { return dockerLaunching_; }
    // The last launch found no Docker Desktop though a client is there.
    bool dockerLaunchRefused() const { return dockerLaunchRefused_; }

    // A cloud row or a linked service: only the shown service changes.
    void selectService(QuelboServiceKind service) { selectedService_ = service; }
    // The Docker label: Docker with its overview.
    void selectDockerOverview();
    // A Docker resource row: Docker with that resource.
    void selectDockerItem(const QuelboDockerSelection &selection);
    void setDockerRootExpanded(bool expanded) { dockerRootExpanded_ = expanded; }
    // A group's disclosure control and its Collapse/Expand item.
    void toggleGroup(QuelboDockerGroup group);
    void setDockerLaunching(bool launching) { dockerLaunching_ = launching; }
    void setDockerLaunchRefused(bool refused) { dockerLaunchRefused_ = refused; }

private:
    QuelboServiceKind selectedService_ = QuelboServiceKind::docker;
    bool dockerRootExpanded_ = true;
    QSet<int> expandedGroups_{int(QuelboDockerGroup::containers), int(QuelboDockerGroup::images)};
    QuelboDockerSelection dockerSelection_;
    bool dockerLaunching_ = false;
    bool dockerLaunchRefused_ = false;
};
