/*
 * Opens the dialog and returns at once; the answer comes later through the callback, so whatever
 * that captures must still be valid then. Two signals can report the end, and a shared flag lets
 * one answer through.
 */
#include "QuelboHelperInstallerSaveDialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include <memory>

void chooseHelperInstallerDestination(const QString &suggested, std::function<void(std::optional<QString>)> answer)
{
    // A free-standing dialog: the window behind it stays usable.
    auto *dialog = new QFileDialog(nullptr, QStringLiteral("Save Quelbo Helper Installer"));
    // Nothing else keeps the pointer, so the dialog deletes itself when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Download"));
    dialog->setNameFilter(QStringLiteral("Helper release archives (*.tar.gz)"));
    dialog->setDefaultSuffix(QStringLiteral("tar.gz"));
    dialog->setDirectory(QFileInfo(suggested).absolutePath());
    dialog->selectFile(QFileInfo(suggested).fileName());
    dialog->setToolTip(QStringLiteral("Choose where to save the verified Helper installer."));
    // Both handlers share this flag: a finish after a chosen file stays silent, and a finish
    // without one answers nothing.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer, answered](const QString &path) {
        *answered = true;
        answer(path);
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [answer, answered](int) {
        if (!*answered) {
            *answered = true;
            answer(std::nullopt);
        }
    });
    dialog->show();
}
