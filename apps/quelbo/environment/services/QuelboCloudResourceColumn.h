#pragma once

#include "QuelboCloudSurfaceContent.h"

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QWidget>

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;
class QuelboCloudController;
class QuelboCloudSymbol;
class QuelboElidedLabel;

// One resource of a cloud list: a state dot, the name over its detail, the
// state word, and for a resource that can be linked to the project an
// actions menu (also its context menu) with "Link to This Project" or
// "Unlink from This Project". Rows do nothing when clicked.
class QuelboCloudResourceRow : public QWidget {
    Q_OBJECT
public:
    QuelboCloudResourceRow(const QuelboCloudSurfaceContent::ResourceRow &row, bool linked, QuelboCloudController *cloud,
                           const QuelboChromeColors &ink, QWidget *parent = nullptr);

    const QuelboCloudSurfaceContent::ResourceRow &row() const { return row_; }
    bool isLinked() const { return linked_; }
    // The actions menu button; none for a row that offers no link.
    QToolButton *actionsButton() const { return actions_; }
    QuelboElidedLabel *titleLabel() const { return title_; }
    QuelboElidedLabel *detailLabel() const { return detail_; }
    QLabel *stateLabel() const { return state_; }
    QColor dotColour() const { return dot_; }
    // The menu the actions button and a right click open; none without a link.
    QMenu *makeMenu(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QuelboCloudSurfaceContent::ResourceRow row_;
    bool linked_;
    QuelboCloudController *cloud_;
    QuelboChromeColors ink_;
    QColor dot_;
    QuelboElidedLabel *title_;
    QuelboElidedLabel *detail_;
    QLabel *state_;
    QToolButton *actions_ = nullptr;
};

// One kind of cloud resource as an outlined column: a header with its
// symbol, title and count, then its rows, or the list's error, or "No
// resources". The rows are built again only when what they show changed
// (the list, its error, or which of its resources are linked).
class QuelboCloudResourceColumn : public QWidget {
    Q_OBJECT
public:
    // `cloud` links and unlinks; without it the column offers no link actions.
    QuelboCloudResourceColumn(QuelboCloudController *cloud, const QuelboChromeColors &ink, QWidget *parent = nullptr);

    void setList(const QuelboCloudSurfaceContent::ResourceList &list);
    void setColors(const QuelboChromeColors &ink);

    QLabel *titleLabel() const { return title_; }
    QLabel *countLabel() const { return count_; }
    QList<QuelboCloudResourceRow *> rows() const { return rows_; }
    // The error or "No resources" text shown instead of rows; none with rows.
    QLabel *messageLabel() const { return message_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    QList<bool> linkedFlags() const;

    QuelboCloudController *cloud_;
    QuelboChromeColors ink_;
    std::optional<QuelboCloudSurfaceContent::ResourceList> list_;
    QList<bool> linked_;
    QuelboCloudSymbol *symbol_;
    QLabel *title_;
    QLabel *count_;
    QVBoxLayout *body_;
    QList<QuelboCloudResourceRow *> rows_;
    QLabel *message_ = nullptr;
};
