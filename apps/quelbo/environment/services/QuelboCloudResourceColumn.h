#pragma once

#include "QuelboCloudSurfaceContent.h"

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QWidget>

#include <optional>

class QLabel;
class QMenu;
class QuelboCloudController;
class QuelboCloudResourceDelegate;
class QuelboCloudResourcesModel;
class QuelboCloudSymbol;
class QuelboThemedListView;

// One kind of cloud resource as an outlined column: a header with its
// symbol, title and count, then the list of its resources, or the list's
// error, or "No resources". A resource the project can link offers an
// actions menu with "Link to This Project" or "Unlink from This Project",
// from its trailing glyph, its context menu, or Return or Space on the
// keyboard; other rows do nothing when activated. The list takes each
// refresh as row changes, so its current row stays where it was.
class QuelboCloudResourceColumn : public QWidget {
    Q_OBJECT
public:
    // `cloud` links and unlinks; without it the column offers no link actions.
    QuelboCloudResourceColumn(QuelboCloudController *cloud, const QuelboChromeColors &ink, QWidget *parent = nullptr);

    void setList(const QuelboCloudSurfaceContent::ResourceList &list);
    void setColors(const QuelboChromeColors &ink);

    QLabel *titleLabel() const { return title_; }
    QLabel *countLabel() const { return count_; }
    const QuelboCloudResourcesModel &resources() const { return *model_; }
    QuelboThemedListView *listView() const { return view_; }
    const QuelboCloudResourceDelegate &delegate() const { return *delegate_; }
    // The error or "No resources" text shown instead of rows; none with rows.
    QLabel *messageLabel() const;
    // The actions menu of a row; none for a row that offers no link.
    QMenu *makeMenu(int row, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openMenu(int row, const QPoint &globalPosition);
    void fitListHeight();

    QuelboCloudController *cloud_;
    QuelboChromeColors ink_;
    std::optional<QuelboCloudSurfaceContent::ResourceList> list_;
    QuelboCloudSymbol *symbol_;
    QLabel *title_;
    QLabel *count_;
    QuelboCloudResourcesModel *model_;
    QuelboCloudResourceDelegate *delegate_;
    QuelboThemedListView *view_;
    QLabel *message_;
    bool messageIsError_ = false;
};
