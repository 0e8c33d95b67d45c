#pragma once

#include <QListView>

#include <functional>

class QPainter;
class QuelboPaintedRowModel;

// A list of rows the owner paints, drawn lazily (only the rows in view are
// painted, so a list of thousands costs no widgets): no selection, hover
// highlight or focus frame. A click or double click on an enabled row is
// announced with its index; a disabled row takes no clicks.
class QuelboPaintedRowList : public QListView {
    Q_OBJECT
public:
    struct Row {
        QString id;
        QString toolTip;
        bool enabled = true;
        bool operator==(const Row &) const = default;
    };
    // Paints row `index` into `rect` (the row's body, without the gap below it).
    using Painter = std::function<void(QPainter &painter, const QRect &rect, int index)>;

    // Each row is `rowHeight` high with `gap` points below it; `padding` above the first and below the last.
    QuelboPaintedRowList(int rowHeight, int gap, int padding, Painter painter, QWidget *parent = nullptr);

    void setRows(const QList<Row> &rows);
    const QList<Row> &rows() const;
    QStringList ids() const;
    // The row's rectangle in the viewport, empty for an unknown id.
    QRect rowRect(const QString &id) const;

Q_SIGNALS:
    void rowClicked(int index);
    void rowDoubleClicked(int index);

private:
    QuelboPaintedRowModel *model_;
};
