#pragma once

#include "apps/quelbo/project/QuelboCloudServiceLink.h"

#include "libs/utilities/QuelboRowListModel.h"

#include <QString>

#include <optional>

// One resource of a cloud list (a Cloud Run service, an EC2 instance, a
// Function App…): its name over its detail, the state word and whether that
// state is a healthy one, and, for a resource the project can link to, the
// link it would record and whether the project holds it now.
struct QuelboCloudResource {
    QString id; // unique in its list, stable across refreshes
    QString title;
    QString detail;
    QString stateWord;
    bool good = false;
    std::optional<QuelboCloudServiceLink> link;
    bool linked = false;
    bool operator==(const QuelboCloudResource &) const = default;
};

// One cloud resource list as a list model. setResources() tells views only
// which rows came, went or changed, so a list keeps its current row and its
// place when a refresh brings one more service or a link changes.
class QuelboCloudResourcesModel : public QuelboRowListModel<QuelboCloudResource> {
    Q_OBJECT
public:
    explicit QuelboCloudResourcesModel(QObject *parent = nullptr);

    void setResources(const QList<QuelboCloudResource> &resources) { setRows(resources); }

    // What a screen reader says for a row: name, detail, state and the link.
    static QString accessibleText(const QuelboCloudResource &resource);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
};
