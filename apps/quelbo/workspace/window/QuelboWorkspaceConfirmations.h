#pragma once

#include "apps/quelbo/project/QuelboInterpreterMode.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>
#include <QUrl>

#include <optional>

class QDialog;
class QMessageBox;
class QWidget;
class QuelboDocumentSavingModel;
class QuelboEditorTabsModel;
class QuelboGitModel;
class QuelboHelperStatusModel;
class QuelboPackagesController;
class QuelboProjectFileOperations;
class QuelboProjectSettingsModel;
class QuelboWindowAlert;
class QuelboWindowProject;
class QuelboRunController;
class QuelboWorkspaceWindowSurfaces;
class QuelboGitController;

// The project window's alerts and sheets, driven only by the models: while
// a field asks for a decision the matching dialog is shown, and each button
// calls back into its model, which clears the field. A field cleared by the
// model while its dialog is up closes the dialog.
class QuelboWorkspaceConfirmations : public QObject {
    Q_OBJECT
public:
    enum class Alert { createBranch, fileChangedByGit, discardUnsavedChanges, fileChangedOnDisk, fileChangedOutside, saveChanges, saveReadOnly, openLargeFile, createEnvironment, trustFolder, recoverUnsavedChanges, error };
    enum class Dialog { helperOnboarding, projectSettings, cloneRepository };

    struct Models {
        QuelboWindowProject &project;
        QuelboWindowAlert &alert;
        // The questions of switching and closing tabs, and of saving.
        QuelboEditorTabsModel &tabs;
        QuelboDocumentSavingModel &saving;
        QuelboProjectFileOperations &fileOperations;
        // What the window shows of Git: a file Git changed under unsaved edits.
        QuelboGitModel &gitState;
        QuelboHelperStatusModel &helper;
        QuelboProjectSettingsModel &settings;
        QuelboRunController &execution;
        QuelboGitController &git;
        QuelboPackagesController &packages;
        std::shared_ptr<QuelboWorkspaceWindowSurfaces> surfaces;
    };

    QuelboWorkspaceConfirmations(Models models, QWidget *window);

    // The message of a file alert; "The open file" (or "the open file")
    // stands in when the URL is gone.
    static QString message(Alert alert, const std::optional<QUrl> &fileURL, const QString &branch = QString());
    // The trust question's closing note: which interpreter the project runs
    // (the record's choice) and what runs until the folder is trusted.
    static QString interpreterTrustNote(QuelboInterpreterMode mode, const QString &projectPath,
                                        const std::optional<QString> &customInterpreterPath);
    static QString title(Alert alert);

    // The dialog shown for an alert or sheet, if any.
    QDialog *shown(Alert alert) const;
    QDialog *shown(Dialog sheet) const;
    // Presses a button of a shown alert by its text.
    bool press(Alert alert, const QString &button);

    // Brings the dialogs in line with the model.
    void sync();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool wants(Alert alert) const;
    bool wants(Dialog sheet) const;
    QDialog *makeAlert(Alert alert);
    QDialog *makeDialog(Dialog sheet);
    void answer(Alert alert, const QString &button);
    void dialogClosed(Dialog sheet);
    // Asks where to write the selected file's text instead of where it is.
    void chooseSaveAsDestination();

    QuelboGitController *git() const;

    QuelboWindowProject &project_;
    QuelboWindowAlert &alert_;
    // The window's models go together; the tabs model stands for them all.
    QPointer<QuelboEditorTabsModel> tabs_;
    QuelboDocumentSavingModel &saving_;
    QuelboProjectFileOperations &fileOperations_;
    QuelboGitModel &gitState_;
    QuelboHelperStatusModel &helper_;
    QuelboProjectSettingsModel &settings_;
    QPointer<QuelboRunController> execution_;
    QPointer<QuelboGitController> git_;
    QPointer<QuelboPackagesController> packages_;
    std::shared_ptr<QuelboWorkspaceWindowSurfaces> surfaces_;
    QPointer<QWidget> window_;
    // The top-level window the view stands in once shown (the view may be
    // made before it is put into one).
    QPointer<QWidget> topLevel_;
    void raiseOpenDialogs();
    QHash<int, QPointer<QDialog>> alerts_;
    QHash<int, QPointer<QDialog>> sheets_;
    bool syncing_ = false;
};
