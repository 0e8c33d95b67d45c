#pragma once

#include "QuelboDockerRules.h"
#include "QuelboServicesSurfaceRules.h"
#include "QuelboServicesSurfaceState.h"

#include "libs/utilities/QuelboRowListModel.h"

#include <optional>

// One row of the services sidebar: the Docker label, a Docker group, a
// Docker resource, a cloud service, a section header or a linked service,
// with what its delegate draws and what acting on it does.
struct QuelboServicesSidebarEntry {
    enum class Kind { dockerRoot, dockerGroup, dockerResource, cloudService, sectionHeader, projectLink };
    Kind kind = Kind::cloudService;
    QString key; // unique in the list, stable across updates
    QString title;
    QString subtitle;
    QString symbol;
    QString trailingText;                                     // a group's count
    std::optional<QuelboServicesSurfaceRules::ProviderGlance> status; // the status dot's provider
    std::optional<bool> expanded;                             // the disclosure chevron: open or closed
    bool selected = false;                                    // what the detail shows
    bool running = false;                                     // a running container
    QuelboServiceKind service = QuelboServiceKind::docker;    // the service it shows
    QuelboDockerGroup group = QuelboDockerGroup::containers;  // a group's, or a resource's group
    QuelboDockerRules::Row resource;                          // a Docker resource
    std::optional<QuelboCloudServiceLink> link;               // a linked service
    QString toolTip;
    QString accessibleName;

    bool isHeader() const { return kind == Kind::sectionHeader; }
    bool operator==(const QuelboServicesSidebarEntry &) const = default;
};

// The services sidebar as a list model: the Docker tree as the surface's
// state opens it, the "CLOUD" services and the project's linked services.
// update() tells views only what changed, so a list keeps its place and
// its current row when one row is selected or a resource comes or goes.
class QuelboServicesSidebarModel : public QuelboRowListModel<QuelboServicesSidebarEntry> {
    Q_OBJECT
public:
    explicit QuelboServicesSidebarModel(QObject *parent = nullptr);

    // The rows the state and the cloud controller make, top to bottom.
    static QList<QuelboServicesSidebarEntry> entries(const QuelboServicesSurfaceState &state, const QuelboCloudController &cloud);
    void update(const QuelboServicesSurfaceState &state, const QuelboCloudController &cloud) { setRows(entries(state, cloud)); }

    // The row of the shown service or Docker resource, if listed.
    std::optional<int> selectedRow() const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
};
