/*
 * Adjusts a QMessageBox from outside through its grid and its button roles, keeping no state. The
 * button pass sees the buttons present at the call, so it has to run after they are added.
 */
#include "QuelboAlertLayout.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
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

void QuelboAlertLayout::keepReturnOffDestructive(QMessageBox &box)
{
    QPushButton *cancel = nullptr;
    bool destructive = false;
    for (QAbstractButton *button : box.buttons()) {
        auto *push = qobject_cast<QPushButton *>(button);
        if (!push)
            continue;
        switch (box.buttonRole(button)) {
        case QMessageBox::DestructiveRole:
            destructive = true;
            // A focused auto-default button would take Return ahead of the box's default button.
            push->setAutoDefault(false);
            break;
        case QMessageBox::RejectRole:
            cancel = cancel ? cancel : push;
            break;
        default:
            break;
        }
    }
    // Decided after the loop because the buttons may come in any order; a default already named is
    // kept.
    if (destructive && cancel && !box.defaultButton())
        box.setDefaultButton(cancel);
}
