/*
 * Turns run configurations into list rows and serves those rows to views by role.
 * setConfigurations builds a complete new row list on each call and hands it to setRows, with the
 * id returned by the constructor's lambda as the key of a row; data then reads the stored rows and
 * never goes back to the configurations.
 */
#include "QuelboRunConfigurationListModel.h"

QuelboRunConfigurationListModel::QuelboRunConfigurationListModel(QObject *parent)
    : QuelboRowListModel<QuelboRunConfigurationListRow>([](const QuelboRunConfigurationListRow &row) { return row.id; }, parent)
{
}

QString QuelboRunConfigurationListModel::detail(const QuelboRunConfiguration &configuration)
{
    return configuration.targetText();
}

void QuelboRunConfigurationListModel::setConfigurations(const QList<QuelboRunConfiguration> &configurations, const QString &selectedID)
{
    QList<QuelboRunConfigurationListRow> rows;
    rows.reserve(configurations.size());
    // At most the rows whose id equals selectedID are marked; an id that matches nothing leaves
    // the list without a selected row.
    for (const QuelboRunConfiguration &configuration : configurations)
        rows.append({configuration.id, configuration.name, detail(configuration), configuration.id == selectedID});
    setRows(std::move(rows));
}

QVariant QuelboRunConfigurationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QuelboRunConfigurationListRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.name;
    case Qt::ToolTipRole:
        // With neither a module nor a script path the detail falls back to the name, so the
        // equality check keeps the name from appearing twice.
        return row.detail == row.name ? row.name : row.name + u'\n' + row.detail;
    case Qt::AccessibleTextRole:
        return row.detail == row.name ? row.name : row.name + QStringLiteral(", ") + row.detail;
    case detailRole:
        return row.detail;
    case selectedRole:
        return row.selected;
    case idRole:
        return row.id;
    default:
        return {};
    }
}
