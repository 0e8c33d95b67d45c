/*
 * Turns the questions pending in the models into dialogs and carries the answers back. Model
 * signals queue sync, which asks wants about each alert and sheet, closes dialogs whose request is
 * gone and opens new ones made by makeAlert or makeDialog. A clicked button goes through answer,
 * which calls the model concerned and queues sync again. The models decide what is being asked;
 * alerts_ and sheets_ only record which dialogs exist, and an entry is cleared before its dialog
 * is closed so that closing is not taken for an answer.
 */
#include "QuelboWorkspaceConfirmations.h"

#include "QuelboCloneRepositoryDialog.h"
#include "QuelboProjectSettingsDialog.h"
#include "apps/quelbo/vcs/model/QuelboGitController.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "QuelboWorkspaceWindowSurfaces.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceOperations.h"

#include "apps/quelbo/workspace/chrome/QuelboAlertLayout.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/model/QuelboProjectFileOperations.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/workspace/model/QuelboProjectSettingsModel.h"
#include "apps/quelbo/vcs/model/QuelboGitModel.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/feature_host/QuelboWindowAlert.h"
#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "apps/quelbo/project/QuelboProjectStore.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString fileName(const std::optional<QUrl> &url, bool sentenceStart)
{
    if (url && !url->isEmpty())
        return QFileInfo(url->path()).fileName();
    return sentenceStart ? QStringLiteral("The open file") : QStringLiteral("the open file");
}

// The branch prompt: a field and Cancel / Create, Create only with a name.
class BranchPrompt : public QDialog {
public:
    // Only builds the form and keeps Create in step with the field. makeAlert connects the field
    // and the button box to the outside, which is why those members are public.
    BranchPrompt(const QString &message, const QString &name, QWidget *parent)
        : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("Create Git Branch"));
        auto *column = new QVBoxLayout(this);
        auto *title = new QLabel(QStringLiteral("Create Git Branch"), this);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        column->addWidget(title);
        auto *text = new QLabel(message, this);
        text->setWordWrap(true);
        column->addWidget(text);
        field = new QLineEdit(name, this);
        field->setPlaceholderText(QStringLiteral("Branch name"));
        column->addWidget(field);
        buttons = new QDialogButtonBox(this);
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
        create = buttons->addButton(QStringLiteral("Create"), QDialogButtonBox::AcceptRole);
        column->addWidget(buttons);
        // Run on every edit and once at the start, so a blank suggested name leaves Create
        // disabled from the beginning. A name of spaces only counts as blank.
        auto update = [this] { create->setEnabled(!field->text().trimmed().isEmpty()); };
        connect(field, &QLineEdit::textChanged, this, update);
        update();
    }
    QLineEdit *field;
    QDialogButtonBox *buttons;
    QPushButton *create;
};

} // namespace

QuelboWorkspaceConfirmations::QuelboWorkspaceConfirmations(Models models, QWidget *window)
    : QObject(window)
    , project_(models.project)
    , alert_(models.alert)
    , tabs_(&models.tabs)
    , saving_(models.saving)
    , fileOperations_(models.fileOperations)
    , gitState_(models.gitState)
    , helper_(models.helper)
    , settings_(models.settings)
    , execution_(&models.execution)
    , git_(&models.git)
    , packages_(&models.packages)
    , surfaces_(std::move(models.surfaces))
    , window_(window)
{
    // The filter reports when the window is shown. Questions raised before that stay pending,
    // because sync opens no alert over a hidden window.
    if (window_)
        window_->installEventFilter(this);
    // After a change has settled, never inside its emission.
    const auto later = [this] { QTimer::singleShot(0, this, &QuelboWorkspaceConfirmations::sync); };
    // These connections cover the models that wants reads. A new alert or sheet whose state lives
    // elsewhere needs its own connection here, or it would appear only when something else
    // triggers sync. Several signals in a row queue several passes, and the later ones find
    // nothing left to do.
    connect(&models.tabs, &QuelboEditorTabsModel::questionChanged, this, later);
    connect(&models.tabs, &QuelboEditorTabsModel::selectedFileChanged, this, later);
    connect(&saving_, &QuelboDocumentSavingModel::questionChanged, this, later);
    connect(&saving_, &QuelboDocumentSavingModel::recoveryOffersChanged, this, later);
    // This model takes a callback with an owner object instead of a Qt signal connection, but
    // leads to the same deferred sync.
    alert_.onErrorMessageChanged(this, later);
    connect(&gitState_, &QuelboGitModel::changed, this, later);
    connect(&models.git, &QuelboGitController::changed, this, later);
    connect(&models.packages, &QuelboPackagesController::changed, this, later);
    connect(&helper_, &QuelboHelperStatusModel::changed, this, later);
    connect(&settings_, &QuelboProjectSettingsModel::changed, this, later);
}

// The text serves both as window title and as heading. The switch has no default label, so a
// compiler can warn when a new Alert value is not handled.
QString QuelboWorkspaceConfirmations::title(Alert alert)
{
    switch (alert) {
    case Alert::createBranch:
        return QStringLiteral("Create Git Branch");
    case Alert::fileChangedByGit:
        return QStringLiteral("File Changed by Git");
    case Alert::discardUnsavedChanges:
        return QStringLiteral("Discard Unsaved Changes?");
    case Alert::fileChangedOnDisk:
    case Alert::fileChangedOutside:
        return QStringLiteral("File Changed on Disk");
    case Alert::saveChanges:
        return QStringLiteral("Save Changes?");
    case Alert::saveReadOnly:
        return QStringLiteral("Read-Only File");
    case Alert::openLargeFile:
        return QStringLiteral("Open Large File?");
    case Alert::createEnvironment:
        return QStringLiteral("Create the Project .venv?");
    case Alert::trustFolder:
        return QStringLiteral("Trust the Project Folder?");
    case Alert::recoverUnsavedChanges:
        return QStringLiteral("Restore Unsaved Changes?");
    // An error has no heading of its own and gets the application's name; makeAlert puts the error
    // message in place of the heading.
    case Alert::error:
        break;
    }
    return QStringLiteral("Quelbo");
}

// Static and built from its arguments, apart from the size of a large file and what the packages
// controller adds for a folder. Recovery offers and errors give an empty string, because makeAlert
// takes their text from the saving model and the alert model.
QString QuelboWorkspaceConfirmations::message(Alert alert, const std::optional<QUrl> &fileURL, const QString &branch)
{
    switch (alert) {
    case Alert::createBranch:
        return QStringLiteral("Create a branch from ") + branch + QStringLiteral(" and switch to it.");
    case Alert::fileChangedByGit:
        return QStringLiteral("Git changed ") + fileName(fileURL, false) +
               QStringLiteral(" while the editor buffer was modified. Reload the Git version, or explicitly keep your editor changes.");
    case Alert::discardUnsavedChanges:
        return fileName(fileURL, true) + QStringLiteral(" has unsaved changes. Reloading replaces them with the version on disk.");
    case Alert::fileChangedOnDisk:
        return fileName(fileURL, true) +
               QStringLiteral(" changed on disk after it was opened. Overwriting replaces the version on disk with the editor buffer; "
                              "reloading discards your unsaved changes.");
    case Alert::fileChangedOutside:
        return fileName(fileURL, true) +
               QStringLiteral(" was changed by another program while you have unsaved changes. Reload it to see the new "
                              "version (Undo gives your changes back), or keep your changes; saving them then replaces "
                              "the other version.");
    case Alert::saveChanges:
        return fileName(fileURL, true) + QStringLiteral(" has unsaved changes. If you don't save, your changes will be lost.");
    case Alert::saveReadOnly:
        return fileName(fileURL, true) + QStringLiteral(" is read-only, and Quelbo doesn't change a file's permissions to "
                                                        "save it. Save your changes to another file instead?");
    case Alert::openLargeFile: {
        // Whole megabytes, rounded down: 52953088 bytes are 50.5 MB and show as 50. A missing URL
        // or a file that no longer exists gives 0.
        const qint64 megabytes = fileURL ? QFileInfo(fileURL->toLocalFile()).size() / (1024 * 1024) : 0;
        // arg() applies only to the literal and not to the joined string, so a file name that
        // contains %1 is left as it is.
        return fileName(fileURL, true) + QStringLiteral(" is %1 MB. Quelbo opens a file this large read-only, without "
                                                        "highlighting or code features.").arg(megabytes);
    }
    case Alert::createEnvironment:
        return QuelboPackagesController::environmentCreationQuestion();
    case Alert::trustFolder: {
        // Without a URL the folder is empty, and the question is still put together from the same
        // parts.
        const QString folder = fileURL ? fileURL->toLocalFile() : QString();
        const auto link = QuelboPackagesController::interpreterLinkNote(folder);
        // The note for the embedded interpreter is used here whatever the project runs. makeAlert
        // looks for exactly this text and swaps it, so both calls must pass the same folder and
        // mode or the replacement finds nothing.
        return QuelboPackagesController::folderTrustQuestion(folder) + (link ? QStringLiteral("\n\n") + *link : QString())
            + QStringLiteral("\n\n") + interpreterTrustNote(QuelboInterpreterMode::embedded, folder, std::nullopt);
    }
    case Alert::recoverUnsavedChanges:
    case Alert::error:
        break;
    }
    return {};
}

// Each of the three modes gives a full note ending in the same advice. The embedded mode leaves
// the switch and uses the text at the end, which also serves a value outside the enum.
QString QuelboWorkspaceConfirmations::interpreterTrustNote(QuelboInterpreterMode mode, const QString &projectPath,
                                                          const std::optional<QString> &customInterpreterPath)
{
    const QString trustOnly = QStringLiteral(" Trust only folders whose contents you know.");
    switch (mode) {
    case QuelboInterpreterMode::embedded:
        break;
    case QuelboInterpreterMode::helperVirtualEnvironment:
        return QStringLiteral("The project runs its .venv (%1), which runs only once you trust the folder; until then "
                              "nothing the folder brings along runs.")
                   .arg(QDir(projectPath).filePath(QStringLiteral(".venv/bin/python")))
            + trustOnly;
    case QuelboInterpreterMode::custom:
        // When no interpreter path has been set, the sentence still reads whole, with "(none
        // chosen)" in its place.
        return QStringLiteral("The project runs the custom interpreter %1; until you trust the folder, nothing the folder "
                              "brings along runs.")
                   .arg(customInterpreterPath.value_or(QStringLiteral("(none chosen)")))
            + trustOnly;
    }
    return QStringLiteral("Until you trust it, the bundled Python and tools are used, and nothing the folder "
                          "brings along runs.")
        + trustOnly;
}

// Can be null, so callers either test it or run only after wants has tested it.
QuelboGitController *QuelboWorkspaceConfirmations::git() const
{
    return git_.data();
}

// A pure query of the models, asked anew on each pass of sync. It uses tabs_ without a test, so
// the caller must have checked that first, as sync does.
bool QuelboWorkspaceConfirmations::wants(Alert alert) const
{
    switch (alert) {
    case Alert::createBranch: {
        auto *git = this->git();
        return git && git->gitBranchCreationPresented();
    }
    case Alert::fileChangedByGit:
        return gitState_.state().gitFileReloadConflictURL.has_value();
    case Alert::discardUnsavedChanges:
        return saving_.reloadDiscardConfirmationURL().has_value();
    case Alert::fileChangedOnDisk:
        return saving_.externalChangeConfirmationURL().has_value();
    case Alert::fileChangedOutside:
        return saving_.outsideChangeConfirmationURL().has_value();
    case Alert::saveChanges:
        return tabs_->unsavedChangesConfirmationURL().has_value();
    case Alert::saveReadOnly:
        return saving_.readOnlySaveConfirmationURL().has_value();
    case Alert::openLargeFile:
        return tabs_->largeFileConfirmationURL().has_value();
    case Alert::createEnvironment:
        // Without a packages controller the question counts as not asked, so a dialog still open
        // for it is closed by the next sync.
        return packages_ && packages_->state().environmentCreationAsked;
    case Alert::trustFolder:
        return packages_ && packages_->state().folderTrustAsked;
    case Alert::recoverUnsavedChanges:
        // Stays true while offers remain, so a list of three offers leads to three dialogs, one
        // after another.
        return !saving_.recoveryOffers().isEmpty();
    case Alert::error:
        return alert_.errorMessage().has_value();
    }
    return false;
}

// The counterpart for the sheets. Their requests are flags in the helper and settings models,
// which dialogClosed takes back.
bool QuelboWorkspaceConfirmations::wants(Dialog sheet) const
{
    switch (sheet) {
    case Dialog::helperOnboarding:
        return helper_.state().helperSetupPresented;
    case Dialog::projectSettings:
        return settings_.state().projectSettingsPresented;
    case Dialog::cloneRepository:
        return settings_.state().cloneRepositoryPresented;
    }
    return false;
}

// Only listens: the result of the base class is returned, so neither the window nor its top level
// loses an event.
bool QuelboWorkspaceConfirmations::eventFilter(QObject *watched, QEvent *event)
{
    // Questions wait for their window to be shown (a recovery offer at start
    // comes while it is still being built), then open above it; they come
    // back on top whenever the window is activated, also where no window
    // manager keeps a dialog above its window.
    if (window_ && watched == window_ && event->type() == QEvent::Show) {
        // The window may be embedded in another top-level widget when it is shown, so the
        // activation filter goes to the top level found at this moment and leaves the former one.
        if (QWidget *top = window_->window(); top != topLevel_) {
            if (topLevel_)
                topLevel_->removeEventFilter(this);
            topLevel_ = top;
            // The window itself already carries the filter from the constructor.
            if (top != window_)
                top->installEventFilter(this);
        }
        // Queued, so dialogs open after the show event has been dealt with and not from inside it.
        QTimer::singleShot(0, this, [this] {
            sync();
            raiseOpenDialogs();
        });
    } else if (topLevel_ && watched == topLevel_ && event->type() == QEvent::WindowActivate) {
        QTimer::singleShot(0, this, &QuelboWorkspaceConfirmations::raiseOpenDialogs);
    }
    return QObject::eventFilter(watched, event);
}

void QuelboWorkspaceConfirmations::raiseOpenDialogs()
{
    for (const auto *open : {&alerts_, &sheets_})
        for (const QPointer<QDialog> &dialog : *open)
            if (dialog && dialog->isVisible() && dialog->isModal())
                dialog->raise();
}

// value() gives a null pointer for an alert that has no dialog and adds no entry for it.
QDialog *QuelboWorkspaceConfirmations::shown(Alert alert) const { return alerts_.value(int(alert)); }

QDialog *QuelboWorkspaceConfirmations::shown(Dialog sheet) const { return sheets_.value(int(sheet)); }

void QuelboWorkspaceConfirmations::sync()
{
    // Does nothing once the tabs model is gone. The flag stops a second pass from starting inside
    // this one, since closing and opening dialogs can run connected code at once.
    if (!tabs_ || syncing_)
        return;
    syncing_ = true;
    // The order is a priority, with saving first and plain errors last. An Alert value missing
    // from this list would not be opened or closed here.
    static constexpr Alert order[] = {Alert::saveChanges, Alert::saveReadOnly, Alert::openLargeFile, Alert::fileChangedOnDisk,
                                      Alert::fileChangedOutside, Alert::discardUnsavedChanges, Alert::fileChangedByGit, Alert::createBranch,
                                      Alert::createEnvironment, Alert::trustFolder, Alert::recoverUnsavedChanges, Alert::error};
    bool asking = false;
    // The first pass only closes. It removes dialogs whose question was settled some other way,
    // and notes whether one that is still wanted remains open.
    for (Alert alert : order) {
        QPointer<QDialog> &dialog = alerts_[int(alert)];
        if (dialog && !wants(alert)) {
            QDialog *closing = dialog;
            // The entry is cleared before done(), because done() emits rejected. The handler in
            // makeAlert compares the entry with its box, finds them different and sends no cancel
            // answer to the model.
            dialog = nullptr;
            closing->done(QDialog::Rejected);
            closing->deleteLater();
        }
        asking = asking || dialog;
    }
    // One question at a time, once the window is on screen, so a question
    // is never behind its window nor under another; the next comes when
    // this one is answered.
    for (Alert alert : order) {
        if (asking || !window_ || !window_->isVisible())
            break;
        // If saveChanges and error are both pending, saveChanges opens here and sets asking, and
        // the loop stops. The error waits for the sync that answer queues.
        QPointer<QDialog> &dialog = alerts_[int(alert)];
        if (!dialog && wants(alert)) {
            dialog = makeAlert(alert);
            // open() returns at once, unlike exec(), so the answer arrives later through the
            // connections made in makeAlert.
            dialog->open();
            asking = true;
        }
    }
    // The sheets do not look at asking, so a sheet can open while an alert is up, and more than
    // one sheet can be open.
    for (Dialog sheet : {Dialog::helperOnboarding, Dialog::projectSettings, Dialog::cloneRepository}) {
        QPointer<QDialog> &dialog = sheets_[int(sheet)];
        const bool want = wants(sheet);
        if (want && !dialog) {
            dialog = makeDialog(sheet);
            // makeDialog may give null; it has then already queued the withdrawal of the request,
            // so there is nothing more to do here.
            if (dialog)
                dialog->open();
        } else if (!want && dialog) {
            // The same order as for the alerts: with the entry cleared first, the finished handler
            // in makeDialog does not call dialogClosed for a request that is already gone.
            QDialog *closing = dialog;
            dialog = nullptr;
            closing->done(QDialog::Rejected);
            closing->deleteLater();
        }
    }
    syncing_ = false;
}

// Returns a dialog that is not open yet. Buttons are told apart by their label: the text given
// here is what answer compares, so a label must be changed in both places, and in the fallback
// labels for Escape as well.
QDialog *QuelboWorkspaceConfirmations::makeAlert(Alert alert)
{
    if (alert == Alert::createBranch) {
        // git() can be used without a test because sync comes here only after wants has found a
        // controller for this alert.
        auto *prompt = new BranchPrompt(message(alert, std::nullopt, gitState_.state().gitBranch), git()->newGitBranchName(), window_);
        prompt->setWindowModality(Qt::WindowModal);
        // Each edit goes to the controller at once, because answer later calls createGitBranch()
        // without passing a name.
        connect(prompt->field, &QLineEdit::textChanged, this, [this](const QString &text) {
            if (auto *git = this->git())
                git->setNewGitBranchName(text);
        });
        connect(prompt->buttons, &QDialogButtonBox::clicked, this, [this](QAbstractButton *button) { answer(Alert::createBranch, button->text()); });
        return prompt;
    }
    auto *box = new QMessageBox(window_);
    box->setWindowModality(Qt::WindowModal);
    box->setWindowTitle(title(alert));
    box->setText(title(alert));
    QStringList buttons;
    QString destructive;
    switch (alert) {
    case Alert::fileChangedByGit:
        box->setInformativeText(message(alert, gitState_.state().gitFileReloadConflictURL));
        box->addButton(QStringLiteral("Keep Editor Changes"), QMessageBox::RejectRole);
        box->addButton(QStringLiteral("Reload from Disk"), QMessageBox::DestructiveRole);
        break;
    case Alert::discardUnsavedChanges:
        box->setInformativeText(message(alert, saving_.reloadDiscardConfirmationURL()));
        box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box->addButton(QStringLiteral("Reload from Disk"), QMessageBox::DestructiveRole);
        break;
    case Alert::fileChangedOnDisk:
        box->setInformativeText(message(alert, saving_.externalChangeConfirmationURL()));
        box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box->addButton(QStringLiteral("Reload from Disk"), QMessageBox::ActionRole);
        box->addButton(QStringLiteral("Overwrite"), QMessageBox::DestructiveRole);
        break;
    case Alert::fileChangedOutside:
        box->setInformativeText(message(alert, saving_.outsideChangeConfirmationURL()));
        // Return keeps the editor's text, so the choice that replaces it has to be made on
        // purpose.
        box->setDefaultButton(box->addButton(QStringLiteral("Keep Mine"), QMessageBox::RejectRole));
        box->addButton(QStringLiteral("Reload"), QMessageBox::DestructiveRole);
        break;
    case Alert::saveChanges:
        box->setInformativeText(message(alert, tabs_->unsavedChangesConfirmationURL()));
        box->setDefaultButton(box->addButton(QStringLiteral("Save"), QMessageBox::AcceptRole));
        box->addButton(QStringLiteral("Don't Save"), QMessageBox::DestructiveRole);
        box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        break;
    case Alert::saveReadOnly:
        box->setInformativeText(message(alert, saving_.readOnlySaveConfirmationURL()));
        box->setDefaultButton(box->addButton(QStringLiteral("Save As\u2026"), QMessageBox::AcceptRole));
        box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        break;
    case Alert::openLargeFile:
        box->setInformativeText(message(alert, tabs_->largeFileConfirmationURL()));
        box->setDefaultButton(box->addButton(QStringLiteral("Open Read-Only"), QMessageBox::AcceptRole));
        box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        break;
    case Alert::createEnvironment:
        box->setInformativeText(message(alert, std::nullopt));
        box->setDefaultButton(box->addButton(QStringLiteral("Create"), QMessageBox::AcceptRole));
        box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        break;
    case Alert::trustFolder: {
        QString text = message(alert, project_.projectURL());
        // The interpreter named is the one the project runs.
        const auto &record = project_.projectStore().project;
        // Swaps the embedded note that message() put in for the note on the project's own mode.
        // For a project in embedded mode both texts are equal and nothing changes.
        text.replace(interpreterTrustNote(QuelboInterpreterMode::embedded, project_.projectURL().toLocalFile(), std::nullopt),
                     interpreterTrustNote(record.interpreterMode, project_.projectURL().toLocalFile(), record.customInterpreterPath));
        // Asked before an environment operation: the question says what it does.
        if (packages_ && packages_->state().folderTrustForEnvironment)
            text.replace(QuelboPackagesController::folderTrustQuestion(project_.projectURL().toLocalFile()),
                         packages_->folderTrustQuestionNow(project_.projectURL().toLocalFile()));
        // Set only after both replacements, so the box shows the finished text.
        box->setInformativeText(text);
        box->addButton(QStringLiteral("Trust"), QMessageBox::AcceptRole);
        // Return keeps the folder untrusted.
        box->setDefaultButton(box->addButton(QStringLiteral("Don't Trust"), QMessageBox::RejectRole));
        break;
    }
    case Alert::recoverUnsavedChanges: {
        // The oldest offer first; the next shows once this one is answered.
        const auto offer = saving_.recoveryOffers().first();
        // The dialog remembers which file it asks about, since the list of offers may have changed
        // by the time of the answer. answer reads the property under this same name.
        box->setProperty("fileURL", offer.fileURL);
        box->setInformativeText(saving_.recoveryOfferText(offer));
        box->setDefaultButton(box->addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole));
        box->addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
        box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
        break;
    }
    case Alert::error:
        // The message takes the place of the heading. Plain text format makes markup characters in
        // an error appear as they are instead of being read as rich text.
        box->setText(alert_.errorMessage().value_or(QString()));
        box->setTextFormat(Qt::PlainText);
        box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        break;
    // Dealt with at the top by the branch prompt; listed so that the switch names every value.
    case Alert::createBranch:
        break;
    }
    box->setIcon(alert == Alert::error ? QMessageBox::Warning : QMessageBox::Question);
    QuelboAlertLayout::giveRoom(*box);
    QuelboAlertLayout::keepReturnOffDestructive(*box);
    // The alert is captured by value and the label tells which button it was, so one handler
    // serves all the message boxes.
    connect(box, &QMessageBox::buttonClicked, this, [this, alert](QAbstractButton *button) { answer(alert, button->text()); });
    // Escape or the window's close: the cancel answer.
    connect(box, &QDialog::rejected, this, [this, alert, box] {
        // rejected also follows when a button was clicked or when sync closed the box. The first
        // has a clicked button and the second no longer has its entry, so neither is answered
        // twice. Alerts without a Cancel button may still get "Cancel": for fileChangedOutside,
        // answer treats it as keeping the editor's text.
        if (alerts_.value(int(alert)) == box && !box->clickedButton())
            answer(alert, alert == Alert::error                ? QStringLiteral("OK")
                          : alert == Alert::fileChangedByGit   ? QStringLiteral("Keep Editor Changes")
                          : alert == Alert::trustFolder        ? QStringLiteral("Don't Trust")
                          : alert == Alert::recoverUnsavedChanges ? QStringLiteral("Later")
                                                               : QStringLiteral("Cancel"));
    });
    return box;
}

// Presses a button by its label through click(), so it takes the same path as the user. It returns
// false when the dialog is not open or the button is missing, hidden or disabled, as Create is
// while the branch name is blank.
bool QuelboWorkspaceConfirmations::press(Alert alert, const QString &button)
{
    QDialog *dialog = shown(alert);
    if (!dialog)
        return false;
    for (QAbstractButton *candidate : dialog->findChildren<QAbstractButton *>())
        if (candidate->text() == button && candidate->isEnabled() && candidate->isVisible()) {
            candidate->click();
            return true;
        }
    return false;
}

// Takes the label of the button and passes the decision to the model that asked. In most cases the
// branch without a label test is the cautious one, so an unknown label counts as cancelling.
void QuelboWorkspaceConfirmations::answer(Alert alert, const QString &button)
{
    if (!tabs_)
        return;
    // The dialog is finished with; the model decides what shows next.
    QUrl answeredFile;
    // take() removes the entry before the dialog is hidden, so the next sync sees a free place.
    // The file must be read now, as the dialog is on its way to being deleted.
    if (QDialog *dialog = alerts_.take(int(alert))) {
        answeredFile = dialog->property("fileURL").toUrl();
        dialog->hide();
        dialog->deleteLater();
    }
    // The next question waiting behind this one, whatever the answer changed.
    QTimer::singleShot(0, this, &QuelboWorkspaceConfirmations::sync);
    switch (alert) {
    case Alert::createBranch: {
        auto *git = this->git();
        // break leaves only the switch, so the sync queued at the end still happens.
        if (!git)
            break;
        if (button == QLatin1String("Create"))
            git->createGitBranch();
        else
            git->setGitBranchCreationPresented(false);
        break;
    }
    case Alert::fileChangedByGit: {
        auto *git = this->git();
        // A copy, taken before the controller is called, so the URL holds even if the call clears
        // the conflict.
        const auto url = gitState_.state().gitFileReloadConflictURL;
        if (!git) {
            // Without a controller no reload is possible; clearing the conflict at least keeps the
            // question from coming back on the next sync.
            gitState_.clearReloadConflict();
        } else if (button == QLatin1String("Reload from Disk") && url) {
            git->reloadSelectedFileFromDisk(*url);
        } else {
            git->keepEditorChangesAfterGitChange();
        }
        break;
    }
    case Alert::discardUnsavedChanges:
        if (button == QLatin1String("Reload from Disk")) {
            fileOperations_.reloadDiscardingChanges();
        } else {
            saving_.dismissReloadDiscard();
        }
        break;
    case Alert::fileChangedOnDisk:
        if (button == QLatin1String("Reload from Disk"))
            saving_.reloadExternalChange();
        else if (button == QLatin1String("Overwrite"))
            saving_.overwriteExternalChange();
        else
            saving_.externalChangePromptURL();
        break;
    case Alert::fileChangedOutside:
        if (button == QLatin1String("Reload"))
            saving_.reloadOutsideChange();
        else
            saving_.keepEditorTextAfterOutsideChange();
        break;
    case Alert::saveChanges:
        if (button == QLatin1String("Save")) {
            // The continuation is what was waiting for this answer. It is moved into the save call
            // to run after the save, and without one nothing is saved here.
            if (auto continuation = tabs_->takeUnsavedChangesContinuation())
                saving_.saveThenContinue(std::move(continuation));
        } else if (button == QLatin1String("Don't Save")) {
            tabs_->discardUnsavedChangesAndContinue();
        } else {
            // Taken and thrown away: Cancel drops what was waiting, and the file keeps its unsaved
            // changes.
            tabs_->takeUnsavedChangesContinuation();
        }
        break;
    case Alert::saveReadOnly:
        // Dismissed first for both buttons. The file chooser does not block, so a question still
        // pending would be asked again by the next sync while the chooser is open.
        saving_.dismissReadOnlySave();
        if (button == QStringLiteral("Save As\u2026"))
            chooseSaveAsDestination();
        break;
    case Alert::openLargeFile:
        if (button == QLatin1String("Open Read-Only"))
            tabs_->openLargeFileReadOnly();
        else
            tabs_->cancelLargeFileOpen();
        break;
    case Alert::createEnvironment:
        // The controller may have gone while the question was open; the answer is then dropped.
        if (packages_)
            packages_->answerEnvironmentCreation(button == QLatin1String("Create"));
        break;
    case Alert::trustFolder:
        if (packages_)
            packages_->answerFolderTrust(button == QLatin1String("Trust"));
        break;
    case Alert::recoverUnsavedChanges:
        // Without a recorded file there is no telling which recovery copy is meant, so none is
        // touched.
        if (answeredFile.isEmpty())
            break;
        if (button == QLatin1String("Restore"))
            saving_.restoreRecoveryCopy(answeredFile);
        else if (button == QLatin1String("Discard"))
            saving_.discardRecoveryCopy(answeredFile);
        else
            saving_.postponeRecoveryCopy(answeredFile);
        break;
    case Alert::error:
        // Clearing the message is what makes wants false for errors; otherwise the next sync would
        // show the same one again.
        alert_.setErrorMessage(std::nullopt);
        break;
    }
    QTimer::singleShot(0, this, &QuelboWorkspaceConfirmations::sync);
}

// Opens the chooser in the folder of the selected file with its name filled in, and returns at
// once. The save happens only in the fileSelected handler, so closing the chooser saves nothing.
void QuelboWorkspaceConfirmations::chooseSaveAsDestination()
{
    if (!tabs_ || !tabs_->selectedFileURL())
        return;
    const QUrl source = *tabs_->selectedFileURL();
    auto *chooser = new QFileDialog(window_, QStringLiteral("Save As"), QFileInfo(source.toLocalFile()).absolutePath());
    chooser->setAcceptMode(QFileDialog::AcceptSave);
    chooser->selectFile(QFileInfo(source.toLocalFile()).fileName());
    // The chooser is in neither alerts_ nor sheets_, so it has to delete itself when it closes.
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(chooser, &QFileDialog::fileSelected, this, [this](const QString &path) {
        // The tabs model is tested again, as time has passed since the chooser opened.
        if (tabs_ && !path.isEmpty())
            saving_.saveFileTo(QUrl::fromLocalFile(path));
    });
    chooser->open();
}

// Makes the sheet without opening it, or returns null when it cannot be built yet. The colours are
// read from the window at this moment.
QDialog *QuelboWorkspaceConfirmations::makeDialog(Dialog sheet)
{
    const QuelboChromeColors ink = QuelboChromeColors::current(window_);
    QDialog *dialog = nullptr;
    switch (sheet) {
    case Dialog::helperOnboarding:
        dialog = surfaces_->helperOnboarding(ink, window_);
        break;
    case Dialog::projectSettings:
        // The sheet shows once the settings view it hosts exists.
        if (surfaces_->hasProjectSettingsView() && execution_)
            dialog = new QuelboProjectSettingsDialog({settings_, helper_, *execution_, surfaces_}, ink, window_);
        break;
    case Dialog::cloneRepository: {
        // The folder that holds the project, so /work/app suggests /work as the place for the
        // clone.
        QUrl parent = QUrl::fromLocalFile(QFileInfo(project_.projectURL().toLocalFile()).absolutePath());
        // The callback holds the surfaces weakly, so an open dialog does not keep them alive; once
        // they are gone, a finished clone opens nothing.
        dialog = new QuelboCloneRepositoryDialog(project_.projectURL(), parent, ink,
                                                 [surfaces = std::weak_ptr(surfaces_)](const QUrl &folder) {
                                                     if (const auto shared = surfaces.lock())
                                                         shared->openProject(folder);
                                                 },
                                                 project_.helperClient(), window_);
        break;
    }
    }
    if (!dialog) {
        // Nothing can be shown yet for this sheet: the request is dropped
        // instead of leaving the window waiting for it.
        QTimer::singleShot(0, this, [this, sheet] { dialogClosed(sheet); });
        return nullptr;
    }
    dialog->setWindowModality(Qt::WindowModal);
    // finished covers both accepting and rejecting. The entry still matches only when the dialog
    // closed by itself, and only then is the model told; it is removed first, so the sync that
    // follows finds the place free.
    connect(dialog, &QDialog::finished, this, [this, sheet, dialog] {
        if (sheets_.value(int(sheet)) == dialog) {
            sheets_.remove(int(sheet));
            dialogClosed(sheet);
        }
        dialog->deleteLater();
    });
    return dialog;
}

// Takes the request back in the model, so that wants turns false and sync does not open the sheet
// again. Each case tests its flag first, because the request may have ended already, and a second
// dismissal would repeat its effects.
void QuelboWorkspaceConfirmations::dialogClosed(Dialog sheet)
{
    if (!tabs_)
        return;
    switch (sheet) {
    case Dialog::helperOnboarding:
        if (!helper_.state().helperSetupPresented)
            return;
        helper_.dismissSetup();
        // Finishing or leaving the setup may change what the helper can do, so the state that
        // depends on it and the Git status are read again; this happens on either way of closing.
        helper_.refreshDependentState();
        gitState_.refreshStatus();
        return;
    case Dialog::projectSettings:
        if (!settings_.state().projectSettingsPresented)
            return;
        settings_.dismissProjectSettings();
        return;
    case Dialog::cloneRepository:
        if (!settings_.state().cloneRepositoryPresented)
            return;
        settings_.dismissCloneRepository();
        return;
    }
}
