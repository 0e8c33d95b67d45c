#pragma once

#include "QuelboCloudSurfaceContent.h"

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QAbstractButton>
#include <QDialog>
#include <QStyledItemDelegate>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class QuelboCloudController;
class QuelboGCloudProjectsModel;
class QuelboThemedListView;

// How one project of the picker is drawn: the active mark, the name over
// the project ID, and the lifecycle state, on the hover or selection fill.
class QuelboGCloudProjectDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    QuelboGCloudProjectDelegate(const QuelboChromeColors &ink, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QuelboChromeColors ink_;
};

// The sheet that picks the active project of the local gcloud
// configuration: the controller's projects narrowed by a search field, the
// active one marked. A click, or Return or Space on the current row, asks
// the controller to select the project and closes the sheet, whatever the
// controller makes of it.
class QuelboGCloudProjectPicker : public QDialog {
    Q_OBJECT
public:
    QuelboGCloudProjectPicker(QuelboCloudController &cloud, const QuelboChromeColors &ink, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return search_; }
    const QuelboGCloudProjectsModel &projects() const { return *projects_; }
    QuelboThemedListView *listView() const { return listView_; }
    // "No matching projects", shown over an empty list.
    QLabel *emptyLabel() const { return empty_; }
    QAbstractButton *cancelButton() const { return cancel_; }

private:
    void showProjects();
    void choose(const QString &projectID);

    QuelboCloudController &cloud_;
    QuelboChromeColors ink_;
    QLineEdit *search_;
    QAbstractButton *cancel_;
    QuelboGCloudProjectsModel *projects_;
    QuelboThemedListView *listView_;
    QLabel *empty_;
};
