#pragma once

#include "QuelboCloudSurfaceContent.h"

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QAbstractButton>
#include <QDialog>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class QuelboCloudController;

// One project of the picker: the active mark, the name over the project ID,
// and the lifecycle state; the whole row takes the click.
class QuelboGCloudProjectRow : public QAbstractButton {
    Q_OBJECT
public:
    QuelboGCloudProjectRow(const QuelboCloudSurfaceContent::GCloudProject &project, bool active, const QuelboChromeColors &ink,
                           QWidget *parent = nullptr);
    const QuelboCloudSurfaceContent::GCloudProject &project() const { return project_; }
    bool isActive() const { return active_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QuelboCloudSurfaceContent::GCloudProject project_;
    bool active_;
    QuelboChromeColors ink_;
    bool hovering_ = false;
};

// The sheet that picks the active project of the local gcloud
// configuration: the controller's projects narrowed by a search field, the
// active one marked. A click asks the controller to select the project and
// closes the sheet, whatever the controller makes of it.
class QuelboGCloudProjectPicker : public QDialog {
    Q_OBJECT
public:
    QuelboGCloudProjectPicker(QuelboCloudController &cloud, const QuelboChromeColors &ink, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return search_; }
    QList<QuelboGCloudProjectRow *> rows() const { return rows_; }
    // "No matching projects", shown over an empty list.
    QLabel *emptyLabel() const { return empty_; }
    QAbstractButton *cancelButton() const { return cancel_; }

private:
    void rebuildRows();
    void choose(const QString &projectID);

    QuelboCloudController &cloud_;
    QuelboChromeColors ink_;
    QLineEdit *search_;
    QAbstractButton *cancel_;
    QWidget *listContent_;
    QVBoxLayout *list_;
    QLabel *empty_;
    QList<QuelboGCloudProjectRow *> rows_;
};
