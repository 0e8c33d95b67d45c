#pragma once

#include "QuelboOllamaModel.h"

#include "libs/utilities/QuelboRowListModel.h"

// The installed Ollama models as a list model keyed by name, so a refresh
// that adds or removes one model leaves the others, the current row and
// the list's place alone.
class QuelboOllamaModelsListModel : public QuelboRowListModel<QuelboOllamaModel> {
public:
    explicit QuelboOllamaModelsListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
