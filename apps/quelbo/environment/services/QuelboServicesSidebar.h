#pragma once

#include "QuelboServicesSidebarDelegates.h"

#include "apps/quelbo/environment/services/model/QuelboServicesSidebarModel.h"

#include <QWidget>

#include <optional>

class QLabel;
class QMenu;
class QuelboRowKindDelegate;
class QuelboServicesSurface;
class QuelboThemedListView;

// The services surface's sidebar: the "SERVICES" bar, the list (the Docker
// tree, the "CLOUD" rows, the project's linked services) and the Helper
// badge. The list is the sidebar model in a themed list view, brought up
// to date row by row from the surface's view state and the cloud
// controller, so it keeps its place and its current row.
class QuelboServicesSidebar : public QWidget {
    Q_OBJECT
public:
    explicit QuelboServicesSidebar(QuelboServicesSurface &surface);

    // Brings the rows, the colours and the badge up to date.
    void refreshRows();

    const QuelboServicesSidebarModel &rows() const { return model_; }
    // The titles of the rows that are not section headers, top to bottom.
    QStringList rowTitles() const;
    // The section headers' titles, top to bottom.
    QStringList sectionHeaders() const;
    // The first row titled so.
    std::optional<int> rowOf(const QString &title) const;
    QuelboServicesSidebarLook look(int row) const;
    // What a click on the row, Return or Space does.
    void activate(int row);
    // The chevron: opens or closes the Docker label or a group.
    void toggle(int row);
    // The row's context menu, parented to `parent`; none for a row without one.
    QMenu *makeMenu(int row, QWidget *parent) const;

    QLabel *helperBadge() const { return badgeText_; }
    QuelboThemedListView *list() const { return list_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QuelboServicesSidebarDelegate *delegateFor(const QModelIndex &index) const;
    bool isControl(const QModelIndex &index, const QPoint &position) const;
    void controlClicked(const QModelIndex &index, const QPoint &position);
    void popup(QMenu *menu, const QPoint &globalPosition) const;
    // Which of the Docker label and groups are open, one bit each.
    int openedGroups() const;

    QuelboServicesSurface &surface_;
    QuelboServicesSidebarModel model_;
    QLabel *headerText_;
    QWidget *headerLine_;
    QuelboThemedListView *list_;
    QWidget *footerLine_;
    QLabel *badgeIcon_;
    QLabel *badgeText_;
    QuelboDockerRootDelegate *dockerRoot_;
    QuelboDockerGroupDelegate *dockerGroup_;
    QuelboDockerResourceDelegate *dockerResource_;
    QuelboCloudServiceDelegate *cloudService_;
    QuelboServicesSectionHeaderDelegate *sectionHeader_;
    QuelboProjectLinkDelegate *projectLink_;
    bool filled_ = false;
    int openedGroups_ = -1;
};
