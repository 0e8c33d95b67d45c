/*
 * Hands the painting of each list row to a function the owner supplies, while a small model holds
 * only ids, tool tips and enabled flags. setRows() replaces the model's rows or, when they are
 * equal, just repaints. The view then asks the delegate for each visible row, and the delegate
 * calls the owner's painter with the row's index. That index refers to the list last given to
 * setRows(), so the owner's own data must stay in step with it.
 */
#include "QuelboPaintedRowList.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QStyledItemDelegate>

class QuelboPaintedRowModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    QList<QuelboPaintedRowList::Row> rows;

    void reset(const QList<QuelboPaintedRowList::Row> &next)
    {
        beginResetModel();
        rows = next;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows.size())
            return {};
        const auto &row = rows[index.row()];
        if (role == Qt::ToolTipRole && !row.toolTip.isEmpty())
            return row.toolTip;
        // The delegate never draws this text: the id is there for assistive technology and other
        // readers of the model.
        if (role == Qt::AccessibleTextRole || role == Qt::DisplayRole)
            return row.id;
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid() || index.row() >= rows.size())
            return Qt::NoItemFlags;
        return rows[index.row()].enabled ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }
};

namespace {
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(int rowHeight, int gap, QuelboPaintedRowList::Painter painter, QObject *parent)
        : QStyledItemDelegate(parent)
        , rowHeight_(rowHeight)
        , gap_(gap)
        , painter_(std::move(painter))
    {
    }
    // The gap is part of the item: a row height of 24 and a gap of 4 give items 28 high, of which
    // the painter gets the upper 24.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return QSize(1, rowHeight_ + gap_); }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Saving and restoring keeps the pen, font or clip the owner's painter sets from reaching
        // the next row.
        painter->save();
        painter->setClipRect(option.rect);
        painter_(*painter, QRect(option.rect.left(), option.rect.top(), option.rect.width(), rowHeight_), index.row());
        painter->restore();
    }

private:
    int rowHeight_;
    int gap_;
    QuelboPaintedRowList::Painter painter_;
};
} // namespace

QuelboPaintedRowList::QuelboPaintedRowList(int rowHeight, int gap, int padding, Painter painter, QWidget *parent)
    : QListView(parent)
    , model_(new QuelboPaintedRowModel(this))
{
    setModel(model_);
    setItemDelegate(new RowDelegate(rowHeight, gap, std::move(painter), this));
    // Holds because sizeHint() is the same for each row; rows of differing heights would be laid
    // out wrongly with it.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(false);
    // The margins lie outside the viewport, so the padding stays put while the rows scroll beneath
    // it.
    setViewportMargins(0, padding, 0, padding);
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) { Q_EMIT rowClicked(index.row()); });
    connect(this, &QListView::doubleClicked, this, [this](const QModelIndex &index) { Q_EMIT rowDoubleClicked(index.row()); });
}

void QuelboPaintedRowList::setRows(const QList<Row> &rows)
{
    if (rows == model_->rows) {
        viewport()->update(); // same rows, perhaps new colours
        return;
    }
    model_->reset(rows);
}

const QList<QuelboPaintedRowList::Row> &QuelboPaintedRowList::rows() const { return model_->rows; }

QStringList QuelboPaintedRowList::ids() const
{
    QStringList ids;
    ids.reserve(model_->rows.size());
    for (const Row &row : model_->rows)
        ids << row.id;
    return ids;
}

QRect QuelboPaintedRowList::rowRect(const QString &id) const
{
    // The first row with the id wins if ids repeat.
    for (qsizetype i = 0; i < model_->rows.size(); ++i)
        if (model_->rows[i].id == id)
            return visualRect(model_->index(int(i)));
    return {};
}
