/*
 * Builds the launcher window: a model that acts through callbacks given here, and a view that
 * works on that model. Opening a project and the open panel go to the application controller,
 * removing goes to the recent project store, and the new-project panel and failure boxes are shown
 * by this window. The model must be made before the view, which keeps a reference to it.
 */
#include "QuelboProjectLauncherWindow.h"

#include "QuelboApplicationController.h"
#include "QuelboProjectLauncherModel.h"
#include "QuelboProjectLauncherView.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The save panel for a new project. Qt's dialog opens a folder whose name is
// typed and confirmed instead of choosing it; here an existing folder is
// offered for the project after a confirmation, as the name was meant.
class NewProjectDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    // Filled only when the user agreed to use a folder that already exists. While it is empty, the
    // caller takes the path from selectedFiles().
    QString existingFolder;

    void accept() override
    {
        // Without such a field the typed name stays empty, and Qt's own accept() handles the
        // click.
        const auto *field = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        const QString typed = field ? field->text().trimmed() : QString();
        // In /home/u, "demo" becomes /home/u/demo and an absolute name stays as typed. "demo/"
        // gives an empty path, so a trailing slash still goes to Qt as usual.
        const QString path = typed.isEmpty() || typed.endsWith(u'/') ? QString() : directory().absoluteFilePath(typed);
        if (path.isEmpty() || !QFileInfo(path).isDir()) {
            QFileDialog::accept();
            return;
        }
        QMessageBox ask(QMessageBox::Question, windowTitle(),
                        QStringLiteral("\u201c%1\u201d already exists. Create the project in it?").arg(QFileInfo(path).fileName()),
                        QMessageBox::Cancel, this);
        ask.setInformativeText(QStringLiteral("The files already in the folder are kept."));
        QPushButton *use = ask.addButton(QStringLiteral("Use Folder"), QMessageBox::AcceptRole);
        ask.setDefaultButton(use);
        ask.exec();
        // Returning without an accept() keeps the panel open, so another name can be typed.
        if (ask.clickedButton() != use)
            return;
        existingFolder = QDir::cleanPath(path);
        // Skips QFileDialog::accept(), which would enter the folder instead of closing the panel.
        QDialog::accept();
    }
};

} // namespace

QuelboProjectLauncherWindow::QuelboProjectLauncherWindow(QuelboApplicationController &delegate, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Welcome to Quelbo"));
    setObjectName(QStringLiteral("project-launcher"));
    // Becomes null when the controller is destroyed; the two open callbacks then do nothing.
    QPointer<QuelboApplicationController> weak(&delegate);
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
    // Returns the chosen path, or an empty string when the panel was cancelled.
    model_->newProjectPanel = [this](const std::optional<QString> &initialFolder) {
        NewProjectDialog dialog(this, QStringLiteral("New Python Project"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Create"));
        dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Name:"));
        dialog.setToolTip(QStringLiteral("Choose a name and location for the Python project."));
        if (initialFolder)
            dialog.setDirectory(*initialFolder);
        dialog.selectFile(QuelboProjectLauncherModel::defaultNewProjectName);
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        // Checked first, because this choice went past the file dialog's own accept().
        if (!dialog.existingFolder.isEmpty())
            return dialog.existingFolder;
        return dialog.selectedFiles().isEmpty() ? QString() : dialog.selectedFiles().constFirst();
    };
    model_->failureAlert = [this](const QString &message, const QString &detail) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Quelbo"), message, QMessageBox::Ok, this);
        box.setInformativeText(detail);
        box.exec();
    };
    view_ = new QuelboProjectLauncherView(*model_, delegate.helperClient(), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setMinimumSize(QuelboExtent::launcher, QuelboExtent::window);
    resize(840, 700);
}

QuelboProjectLauncherWindow::~QuelboProjectLauncherWindow() = default;
