#pragma once

#include "apps/quelbo/assistant/views/QuelboOllamaSurface.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"

#include <QTest>

// A left click in the middle of an installed model's row.
inline void clickInstalledModel(QuelboOllamaSurface &surface, int row)
{
    QuelboThemedListView *list = surface.installedList();
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// The installed models' names, top to bottom.
inline QStringList installedModelNames(const QuelboOllamaSurface &surface)
{
    QStringList names;
    for (const QuelboOllamaModel &model : surface.installedModels().rows())
        names << model.name;
    return names;
}

// The row the list shows as the chosen model, or -1.
inline int chosenInstalledRow(const QuelboOllamaSurface &surface)
{
    const QModelIndexList chosen = surface.installedList()->selectionModel()->selectedRows();
    return chosen.size() == 1 ? chosen.first().row() : -1;
}
