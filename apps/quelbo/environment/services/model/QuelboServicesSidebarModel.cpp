/*
 * Turns the surface state and the cloud controller's data into one flat list of sidebar rows.
 * entries() first lets addDockerTree() write the Docker label with its open groups and resources,
 * then adds the cloud services and, if there are links, the project's own section. update() passes
 * that list to setRows(), which matches rows by key. data(), flags() and selectedRow() then read
 * only the stored rows, so a state change shows up after the next update().
 */
#include "QuelboServicesSidebarModel.h"

namespace Rules = QuelboServicesSurfaceRules;
namespace Docker = QuelboDockerRules;
using Entry = QuelboServicesSidebarEntry;

QuelboServicesSidebarModel::QuelboServicesSidebarModel(QObject *parent)
    : QuelboRowListModel<QuelboServicesSidebarEntry>([](const Entry &entry) { return entry.key; }, parent)
{
}

namespace {

// The key uses the enum's number rather than the group's title, so rewording a title keeps the
// row's identity, while renumbering the enum changes it.
QString groupKey(QuelboDockerGroup group) { return QStringLiteral("docker/") + QString::number(int(group)); }

void addDockerTree(QList<Entry> &out, const QuelboServicesSurfaceState &state, const QuelboCloudController &cloud)
{
    const auto &docker = cloud.docker();
    Entry root;
    root.kind = Entry::Kind::dockerRoot;
    root.key = QStringLiteral("docker");
    root.title = QStringLiteral("Docker");
    root.symbol = QStringLiteral("shippingbox.fill");
    root.status = Rules::glance(docker);
    root.expanded = state.dockerRootExpanded();
    // The label counts as selected whenever Docker is the shown service, even while one of its
    // resources is selected too; selectedRow() settles which of the two wins.
    root.selected = state.selectedService() == QuelboServiceKind::docker;
    root.accessibleName = QStringLiteral("Docker services");
    // Appended before the expansion check, so a closed tree still leaves its label to open it
    // again.
    out.append(root);
    if (!state.dockerRootExpanded())
        return;
    for (QuelboDockerGroup group : Docker::allGroups()) {
        const bool open = state.isGroupExpanded(group);
        Entry label;
        label.kind = Entry::Kind::dockerGroup;
        label.key = groupKey(group);
        label.title = Docker::groupTitle(group);
        label.symbol = Docker::groupSymbol(group);
        // The count comes from the lists, not from the rows added below, so a collapsed group
        // shows it as well.
        label.trailingText = QString::number(Docker::groupCount(group, docker.lists));
        label.expanded = open;
        label.group = group;
        label.accessibleName = label.title + QStringLiteral(", ") + label.trailingText + (open ? QStringLiteral(", expanded") : QStringLiteral(", collapsed"));
        out.append(label);
        if (!open)
            continue;
        for (const Docker::Row &resource : Docker::rows(group, docker.lists)) {
            Entry row;
            row.kind = Entry::Kind::dockerResource;
            // With group number 1 and identifier "abc" the key is "docker/1/abc". The group part
            // keeps equal identifiers in different groups apart, as with a volume and a network of
            // the same name.
            row.key = groupKey(group) + u'/' + resource.selection.identifier;
            row.title = resource.title;
            row.subtitle = resource.subtitle;
            row.symbol = resource.symbol;
            row.running = resource.running;
            // Both conditions are needed: the Docker selection is held apart from the selected
            // service, so without the first a resource could stay marked while a cloud service is
            // shown.
            row.selected = state.selectedService() == QuelboServiceKind::docker && state.dockerSelection() == resource.selection;
            row.group = group;
            row.resource = resource;
            row.toolTip = resource.title;
            row.accessibleName = resource.subtitle.isEmpty() ? resource.title : resource.title + QStringLiteral(", ") + resource.subtitle;
            out.append(row);
        }
    }
}

Entry header(const QString &title)
{
    Entry entry;
    entry.kind = Entry::Kind::sectionHeader;
    // The title is part of the key, so two headers in one list need different titles.
    entry.key = QStringLiteral("header/") + title;
    entry.title = title;
    entry.accessibleName = title;
    return entry;
}

} // namespace

QList<Entry> QuelboServicesSidebarModel::entries(const QuelboServicesSurfaceState &state, const QuelboCloudController &cloud)
{
    QList<Entry> out;
    addDockerTree(out, state, cloud);
    out.append(header(QStringLiteral("CLOUD")));
    for (QuelboServiceKind service : Rules::allServices()) {
        // Docker already has its tree at the top; a second row for it here would be a duplicate.
        if (service == QuelboServiceKind::docker)
            continue;
        Entry entry;
        entry.kind = Entry::Kind::cloudService;
        entry.key = QStringLiteral("cloud/") + QString::number(int(service));
        entry.title = Rules::title(service);
        entry.symbol = Rules::symbol(service);
        entry.status = Rules::glance(service, cloud);
        entry.service = service;
        entry.selected = state.selectedService() == service;
        entry.toolTip = QStringLiteral("Open ") + entry.title;
        entry.accessibleName = entry.title;
        out.append(entry);
    }
    // Without links the list ends after the cloud services, so no "THIS PROJECT" header stands
    // over an empty section.
    const auto links = cloud.cloudServiceLinks();
    if (links.isEmpty())
        return out;
    out.append(header(QStringLiteral("THIS PROJECT")));
    for (const QuelboCloudServiceLink &link : links) {
        Entry entry;
        entry.kind = Entry::Kind::projectLink;
        // The provider's number comes before the resource ID, so equal IDs at two providers still
        // give two keys.
        entry.key = QStringLiteral("link/") + QString::number(int(link.provider)) + u'/' + link.resourceID;
        entry.title = Rules::linkTitle(link);
        entry.subtitle = Rules::linkSubtitle(link);
        entry.symbol = QStringLiteral("link.circle.fill");
        entry.service = Rules::serviceFor(link.provider);
        entry.link = link;
        entry.toolTip = QStringLiteral("Open ") + link.displayName;
        entry.accessibleName = entry.subtitle.isEmpty() ? entry.title : entry.title + QStringLiteral(", ") + entry.subtitle;
        out.append(entry);
    }
    return out;
}

// Scans top to bottom, remembering the first selected row but returning at once on a selected
// Docker resource. With the label selected in row 0 and a container in row 2 the result is 2; with
// the tree closed it is 0, and with nothing selected it is empty.
std::optional<int> QuelboServicesSidebarModel::selectedRow() const
{
    // A Docker resource that is shown wins over the Docker label.
    std::optional<int> found;
    for (int row = 0; row < rowCount(); ++row) {
        const Entry &entry = rowAt(row);
        if (!entry.selected)
            continue;
        if (entry.kind == Entry::Kind::dockerResource)
            return row;
        if (!found)
            found = row;
    }
    return found;
}

QVariant QuelboServicesSidebarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Entry &entry = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return entry.title;
    case Qt::ToolTipRole:
        // An invalid QVariant, rather than an empty string, tells the view that the row has no
        // tool tip.
        return entry.toolTip.isEmpty() ? QVariant() : QVariant(entry.toolTip);
    case Qt::AccessibleTextRole:
        return entry.accessibleName;
    default:
        return {};
    }
}

Qt::ItemFlags QuelboServicesSidebarModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Headers are skipped by the keyboard and cannot be chosen.
    if (rowAt(index.row()).isHeader())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
