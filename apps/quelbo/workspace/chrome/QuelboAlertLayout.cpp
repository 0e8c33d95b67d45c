#include "QuelboAlertLayout.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

void QuelboAlertLayout::giveRoom(QMessageBox &box)
{
    // QMessageBox sizes itself from its grid; a spacer row across it is the
    // floor that survives the box's own size updates.
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(minimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}
