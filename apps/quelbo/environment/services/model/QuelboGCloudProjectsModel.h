#pragma once

#include "libs/helper_protocol/QuelboHelperGCloudTypes.h"
#include "libs/utilities/QuelboRowListModel.h"

// One project of the Google Cloud project picker, and whether it is the
// active project of the local gcloud configuration.
struct QuelboGCloudProjectEntry {
    QuelboHelperWire::GCloudProject project;
    bool active = false;
    bool operator==(const QuelboGCloudProjectEntry &) const = default;
};

// The picker's projects as a list model, keyed by project ID: narrowing
// the search removes and inserts rows, so the list keeps its current row
// while it is still listed.
class QuelboGCloudProjectsModel : public QuelboRowListModel<QuelboGCloudProjectEntry> {
    Q_OBJECT
public:
    explicit QuelboGCloudProjectsModel(QObject *parent = nullptr);

    void setProjects(const QList<QuelboGCloudProjectEntry> &projects) { setRows(projects); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
};
