/*
 * Builds the launcher window by joining the model to the application and putting the view inside
 * it. A request made in the view goes to the model, which answers it through the functions given
 * here: they reach the delegate, the recent project store or a modal dialog.
 */
#include "QuelboProjectLauncherScene.h"

#include "AppDelegate.h"
#include "QuelboProjectLauncherModel.h"
#include "QuelboProjectLauncherView.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>

QuelboProjectLauncherScene::QuelboProjectLauncherScene(AppDelegate &delegate, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Welcome to Quelbo"));
    setObjectName(QStringLiteral("project-launcher"));
    // The pointer becomes null when the delegate is destroyed, and opening or choosing a project
    // then does nothing. The remove action holds a plain reference to the store instead, so the
    // store must outlive the model.
    QPointer<AppDelegate> weak(&delegate);
    model_ = new QuelboProjectLauncherModel(
        [weak](const QString &folder) {
            if (weak)
                weak->openProject(folder);
        },
        [&store = delegate.recentProjects()](const QString &bookmarkID) { store.remove(bookmarkID); },
        [weak] {
            if (weak)
                weak->openProjectPanel();
        },
        delegate.recentProjects(), this);
    model_->newProjectPanel = [this](const std::optional<QString> &initialFolder) {
        QFileDialog dialog(this, QStringLiteral("New Python Project"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // AnyFile accepts a name that does not exist yet, which a new project folder needs.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Create"));
        dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Name:"));
        dialog.setToolTip(QStringLiteral("Choose a name and location for the Python project."));
        if (initialFolder)
            dialog.setDirectory(*initialFolder);
        dialog.selectFile(QuelboProjectLauncherModel::defaultNewProjectName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
    model_->failureAlert = [this](const QString &message, const QString &detail) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Quelbo"), message, QMessageBox::Ok, this);
        box.setInformativeText(detail);
        box.exec();
    };
    // The panel and the alert are set before the view exists, so its buttons find both in place.
    view_ = new QuelboProjectLauncherView(*model_, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setMinimumSize(700, 620);
    resize(840, 700);
}

QuelboProjectLauncherScene::~QuelboProjectLauncherScene() = default;
