#pragma once

#include "QuelboRunConfiguration.h"

#include "libs/utilities/QuelboRowListModel.h"

// One run configuration as its list shows it: its name, what it runs and
// whether it is the one being edited.
struct QuelboRunConfigurationListRow {
    QString id;
    QString name;
    QString detail;
    bool selected = false;
    bool operator==(const QuelboRunConfigurationListRow &) const = default;
};

// The project's run configurations as a list model keyed by their id, so
// adding, renaming or removing one leaves the other rows, the current row
// and the list's place alone.
class QuelboRunConfigurationListModel : public QuelboRowListModel<QuelboRunConfigurationListRow> {
public:
    enum Role {
        detailRole = Qt::UserRole + 1,
        selectedRole,
        idRole,
    };

    explicit QuelboRunConfigurationListModel(QObject *parent = nullptr);

    void setConfigurations(const QList<QuelboRunConfiguration> &configurations, const QString &selectedID);
    // What the row says under the name: the script as the project names
    // it, else as given, else the name again.
    static QString detail(const QuelboRunConfiguration &configuration);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
