#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/environment/services/model/QuelboServicesSidebarModel.h"

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

#include <optional>

// How one services sidebar row is drawn: a symbol in a fixed column, a
// title with an optional second line, an optional trailing count and
// status dot, on a rounded background when selected, a chevron before the
// symbol when the row opens and closes.
struct QuelboServicesSidebarLook {
    QString symbol;
    QColor symbolColour;
    qreal symbolWidth = 16;
    int symbolPoints = 13;
    QString title;
    QFont titleFont;
    QColor titleColour;
    QString subtitle; // one line below the title when not empty
    QFont subtitleFont;
    QColor subtitleColour;
    Qt::TextElideMode subtitleElide = Qt::ElideRight;
    QString trailingText;
    QFont trailingFont;
    QColor trailingColour;
    std::optional<QColor> dot;
    QColor background = Qt::transparent;
    QColor hover = Qt::transparent;
    std::optional<bool> disclosure;
    bool ellipsis = false; // the linked service's actions button at the trailing edge
    qreal indent = 0;      // the tree's depth
    qreal leadingPadding = 7;
    qreal trailingPadding = 7;
    qreal spacing = 8;
    int height = 30;

    // Where, across a row of this width, the chevron and the actions button are.
    qreal contentStart() const;
    QRectF ellipsisFrame(const QRectF &row) const;
    QRectF shape(const QRectF &row) const;
};

// The sidebar's delegates share the painting of a look; each row kind's
// delegate says how its rows look in the current colours.
class QuelboServicesSidebarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setInk(const QuelboChromeColors &ink) { ink_ = ink; }
    virtual QuelboServicesSidebarLook look(const QuelboServicesSidebarEntry &entry) const = 0;
    QuelboServicesSidebarLook look(const QModelIndex &index) const;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    QuelboChromeColors ink_ = QuelboChromeColors::current(nullptr);
};

class QuelboDockerRootDelegate : public QuelboServicesSidebarDelegate {
    Q_OBJECT
public:
    using QuelboServicesSidebarDelegate::QuelboServicesSidebarDelegate;
    using QuelboServicesSidebarDelegate::look;
    QuelboServicesSidebarLook look(const QuelboServicesSidebarEntry &entry) const override;
};

class QuelboDockerGroupDelegate : public QuelboServicesSidebarDelegate {
    Q_OBJECT
public:
    using QuelboServicesSidebarDelegate::QuelboServicesSidebarDelegate;
    using QuelboServicesSidebarDelegate::look;
    QuelboServicesSidebarLook look(const QuelboServicesSidebarEntry &entry) const override;
};

class QuelboDockerResourceDelegate : public QuelboServicesSidebarDelegate {
    Q_OBJECT
public:
    using QuelboServicesSidebarDelegate::QuelboServicesSidebarDelegate;
    using QuelboServicesSidebarDelegate::look;
    QuelboServicesSidebarLook look(const QuelboServicesSidebarEntry &entry) const override;
};

class QuelboCloudServiceDelegate : public QuelboServicesSidebarDelegate {
    Q_OBJECT
public:
    using QuelboServicesSidebarDelegate::QuelboServicesSidebarDelegate;
    using QuelboServicesSidebarDelegate::look;
    QuelboServicesSidebarLook look(const QuelboServicesSidebarEntry &entry) const override;
};

class QuelboServicesSectionHeaderDelegate : public QuelboServicesSidebarDelegate {
    Q_OBJECT
public:
    using QuelboServicesSidebarDelegate::QuelboServicesSidebarDelegate;
    using QuelboServicesSidebarDelegate::look;
    QuelboServicesSidebarLook look(const QuelboServicesSidebarEntry &entry) const override;
};

class QuelboProjectLinkDelegate : public QuelboServicesSidebarDelegate {
    Q_OBJECT
public:
    using QuelboServicesSidebarDelegate::QuelboServicesSidebarDelegate;
    using QuelboServicesSidebarDelegate::look;
    QuelboServicesSidebarLook look(const QuelboServicesSidebarEntry &entry) const override;
};
