#include "QuelboPaneConfirmation.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboAlertLayout.h"

#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

bool quelboConfirmDestructiveAction(QWidget *parent, const QString &title, const QString &message, const QString &action)
{
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::WindowModal);
    QPushButton *cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton *go = box.addButton(action, QMessageBox::DestructiveRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    // Return answers Cancel, wherever the focus is: the destructive button
    // is never the default one, not even once it has the focus.
    QuelboAlertLayout::keepReturnOffDestructive(box);
    cancel->setFocus();
    box.exec();
    return box.clickedButton() == go;
}

QWidget *quelboSmallBusyIndicator(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(QuelboControlSize::busyBar, QuelboControlSize::bar);
    return bar;
}
