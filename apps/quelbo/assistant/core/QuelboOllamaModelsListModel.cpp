/*
 * Shows each model by its name, which is also the key given to the base class to tell rows apart.
 */
#include "QuelboOllamaModelsListModel.h"

QuelboOllamaModelsListModel::QuelboOllamaModelsListModel(QObject *parent)
    : QuelboRowListModel<QuelboOllamaModel>([](const QuelboOllamaModel &model) { return model.name; }, parent)
{
}

QVariant QuelboOllamaModelsListModel::data(const QModelIndex &index, int role) const
{
    // Must come before rowAt, which is then asked only for rows that exist.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QuelboOllamaModel &model = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return model.name;
    case Qt::AccessibleTextRole: {
        // A model "llama3" with parameter size "8B" reads "llama3, 8B parameters"; without a size
        // it is the name alone.
        QString text = model.name;
        if (model.details && model.details->parameterSize)
            text += QStringLiteral(", ") + *model.details->parameterSize + QStringLiteral(" parameters");
        return text;
    }
    default:
        return {};
    }
}
