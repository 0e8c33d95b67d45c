#pragma once

#include "QuelboPackagesSurfaceContent.h"

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QFileDialog>
#include <QPointer>
#include <QUrl>

#include <functional>

class QLabel;
class QModelIndex;
class QStackedWidget;
class QuelboInstalledPackageDelegate;
class QuelboInstalledPackagesModel;
class QuelboPackageSearchResultDelegate;
class QuelboPackageSearchResultsModel;
class QuelboThemedListView;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QToolButton;
class QVBoxLayout;
class QuelboActionEmptyState;
class QuelboPackageDetailsPane;
class QuelboHelperStatusModel;
class QuelboPackagesController;
class QuelboSpinner;
class QuelboUnderlineTabButton;

// The chooser of "From Disk…": one file (a wheel or an sdist) or one
// project folder. Opening a folder with a double click enters it; choosing
// it with the button installs it.
class QuelboPackageSourceChooser : public QFileDialog {
    Q_OBJECT
public:
    explicit QuelboPackageSourceChooser(QWidget *parent = nullptr);
    // The chosen file or folder once accepted.
    QString chosenPath() const { return chosen_; }

public Q_SLOTS:
    void accept() override;

private:
    QString chosen_;
};

// The packages tool of a project window: search the package index, list
// the packages of the project's environment with their latest versions,
// and install from the index, a file or folder on disk, a repository, or
// manage the extra package sources. Everything it shows is the packages
// controller's and the Helper status model's state; every action is one
// call of the controller. Its own state is the selected tab only.
class QuelboPackagesSurface : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    struct Models {
        QuelboPackagesController &packages;
        QuelboHelperStatusModel &helperStatus;
        QUrl projectURL; // where "From Disk…" opens
    };

    explicit QuelboPackagesSurface(Models models, QWidget *parent = nullptr);

    QuelboPackagesTab selectedTab() const { return selectedTab_; }
    void setSelectedTab(QuelboPackagesTab tab);
    // Search button and Return in the field alike: shows the index results and searches.
    void startPackageSearch();
    // Installs a chosen wheel, sdist or project folder.
    void installFromDisk(const QString &path);
    // Runs one menu entry of a row or of the install menu.
    void trigger(const QuelboPackagesSurfaceContent::MenuItem &item, const QString &name);
    // The installed entries the Installed tab lists.
    QList<QuelboPackageEntry> installedEntries() const;

    QLineEdit *searchField() const { return searchField_; }
    QPushButton *searchButton() const { return searchButton_; }
    QToolButton *installMenuButton() const { return installMenuButton_; }
    QLabel *statusLabel() const { return status_; }
    QuelboUnderlineTabButton *tabButton(QuelboPackagesTab tab) const;
    QLabel *summaryLabel() const { return summary_; }
    QLabel *updatesLabel() const { return updates_; }
    // The selected package's details, beside the list while there is room.
    QuelboPackageDetailsPane *detailsPane() const { return details_; }
    QSplitter *splitter() const { return splitter_; }
    // The two lists; the one shown, or none while the searching line or an
    // empty state stands in its place.
    QuelboThemedListView *installedList() const { return installedList_; }
    QuelboThemedListView *searchList() const { return searchList_; }
    QuelboThemedListView *shownList() const;
    QuelboActionEmptyState *emptyState() const;
    // A menu of the given entries acting on `name` (rows) or on the surface.
    QMenu *makeMenu(const QList<QuelboPackagesSurfaceContent::MenuItem> &items, const QString &name, QWidget *parent);

    // Opens the disk chooser; tests replace it.
    std::function<void()> presentDiskChooser;

protected:
    void refresh() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QuelboPackagesController &packages() const { return models_.packages; }
    void buildList();
    void applyColors();
    void showList(QuelboThemedListView *list);
    void showPlaceholder(const QString &key, bool fill, const std::function<QWidget *()> &make);
    void choosePackage(QuelboThemedListView *list, const QModelIndex &index);
    void openRowMenu(QuelboThemedListView *list, const QModelIndex &index, const QPoint &globalPosition);

    Models models_;
    QuelboPackagesTab selectedTab_ = QuelboPackagesTab::pypi;
    QLineEdit *searchField_;
    QPushButton *searchButton_;
    QuelboSpinner *searchSpinner_;
    QToolButton *installMenuButton_;
    QLabel *status_;
    QList<QWidget *> dividers_;
    QuelboUnderlineTabButton *pypiTab_;
    QuelboUnderlineTabButton *installedTab_;
    QList<QLabel *> columnTitles_;
    QLabel *columnIcon_;
    QSplitter *splitter_;
    QuelboPackageDetailsPane *details_;
    QStackedWidget *listStack_;
    QuelboInstalledPackagesModel *installedModel_;
    QuelboPackageSearchResultsModel *searchModel_;
    QuelboInstalledPackageDelegate *installedDelegate_;
    QuelboPackageSearchResultDelegate *searchDelegate_;
    QuelboThemedListView *installedList_;
    QuelboThemedListView *searchList_;
    QWidget *placeholderPage_;
    QVBoxLayout *placeholderLayout_;
    QPointer<QWidget> placeholder_;
    QString placeholderKey_;
    bool followingSelection_ = false;
    QLabel *summary_;
    QLabel *updates_;
};

class QuelboWorkspaceSurfaceFactories;
// Puts the packages surface in the window's results dock.
void registerPackagesSurface(QuelboWorkspaceSurfaceFactories &factories);
