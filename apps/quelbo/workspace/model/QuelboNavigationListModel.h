#pragma once

#include "QuelboNavigationPaletteItem.h"

#include "libs/utilities/QuelboRowListModel.h"

// The navigation palette's filtered rows as a list model. A narrower query
// that keeps the order removes only the rows that no longer match.
class QuelboNavigationListModel : public QuelboRowListModel<QuelboNavigationPaletteItem> {
public:
    explicit QuelboNavigationListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
