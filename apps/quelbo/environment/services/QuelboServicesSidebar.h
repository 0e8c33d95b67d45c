#pragma once

#include "QuelboServicesSurfaceState.h"

#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class QuelboServicesSidebarRow;
class QuelboServicesSurface;
class QuelboThemedScrollView;

// The services surface's sidebar: the "SERVICES" bar, the list (the Docker
// tree, the "CLOUD" rows, the project's linked services) and the Helper
// badge. Redrawn from the surface's view state and the cloud controller
// each time either changes.
class QuelboServicesSidebar : public QWidget {
    Q_OBJECT
public:
    explicit QuelboServicesSidebar(QuelboServicesSurface &surface);

    void rebuild();

    // The rows as now drawn, top to bottom (section headers are not rows).
    QList<QuelboServicesSidebarRow *> rows() const;
    // The row titled so, or none.
    QuelboServicesSidebarRow *row(const QString &title) const;
    // The section headers' titles, top to bottom.
    QStringList sectionHeaders() const;
    QLabel *helperBadge() const { return badgeText_; }
    QuelboThemedScrollView *list() const { return scroll_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void addDockerTree();
    void addCloudRows();
    void addProjectLinks();
    void addSectionHeader(const QString &title);
    QuelboServicesSidebarRow *addRow(QuelboServicesSidebarRow *row, qreal indent = 0);

    QuelboServicesSurface &surface_;
    QLabel *headerText_;
    QWidget *headerLine_;
    QuelboThemedScrollView *scroll_;
    QWidget *listContent_;
    QVBoxLayout *listLayout_;
    QWidget *footerLine_;
    QLabel *badgeIcon_;
    QLabel *badgeText_;
    QList<QuelboServicesSidebarRow *> rows_;
    QStringList headers_;
};
