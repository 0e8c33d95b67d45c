#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QModelIndex;
class QuelboPackageSourcesListModel;
class QuelboPackagesController;
class QuelboThemedListView;

// Installs a package straight from a Git repository: a URL and an optional
// branch, tag or commit. The controller checks both; a refusal stays on
// screen until the next Install, an accepted install closes the dialog.
class QuelboVersionControlInstallDialog : public QDialog {
    Q_OBJECT
public:
    QuelboVersionControlInstallDialog(QuelboPackagesController &packages, const QuelboChromeColors &ink, QWidget *parent = nullptr);

    QLineEdit *repositoryField() const { return repository_; }
    QLineEdit *revisionField() const { return revision_; }
    QPushButton *installButton() const { return install_; }
    QLabel *messageLabel() const { return message_; }
    void install();

private:
    void showMessage(const std::optional<QString> &refusal);

    QuelboPackagesController &packages_;
    QuelboChromeColors ink_;
    QLineEdit *repository_;
    QLineEdit *revision_;
    QPushButton *install_;
    QLabel *messageIcon_;
    QLabel *message_;
};

// The project's extra package indexes: the default source, then each added
// one with its remove button, a field to add one, and why an addition was
// refused. Every change is saved with the project as it is made.
class QuelboPackageSourcesDialog : public QDialog {
    Q_OBJECT
public:
    QuelboPackageSourcesDialog(QuelboPackagesController &packages, const QuelboChromeColors &ink, QWidget *parent = nullptr);

    QLineEdit *sourceField() const { return field_; }
    QPushButton *addButton() const { return add_; }
    QLabel *messageLabel() const { return message_; }
    // The addresses the list shows, the default source first.
    QStringList shownSources() const;
    QuelboThemedListView *sourceList() const { return list_; }
    void addSource();

private:
    // Removes the source of the row, never the default.
    void removeSource(const QModelIndex &index);

    QuelboPackagesController &packages_;
    QuelboChromeColors ink_;
    QWidget *listBox_;
    QuelboPackageSourcesListModel *sources_;
    QuelboThemedListView *list_;
    QLineEdit *field_;
    QPushButton *add_;
    QLabel *message_;
};
