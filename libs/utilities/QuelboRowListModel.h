#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>

#include <functional>
#include <optional>
#include <utility>

// A flat list model over value rows, each with a key unique in the list.
// setRows() brings the list to the new rows by telling views exactly which
// rows went, came and changed, so a view keeps its scroll position, its
// current row and its selection when one row changes. Subclasses give data().
template <typename Row, typename Key = QString>
class QuelboRowListModel : public QAbstractListModel {
public:
    using KeyOf = std::function<Key(const Row &)>;

    explicit QuelboRowListModel(KeyOf keyOf, QObject *parent = nullptr)
        : QAbstractListModel(parent)
        , keyOf_(std::move(keyOf))
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }

    const QList<Row> &rows() const { return rows_; }
    const Row &rowAt(int row) const { return rows_.at(row); }
    Key keyAt(int row) const { return keyOf_(rows_.at(row)); }
    std::optional<int> rowOf(const Key &key) const
    {
        for (int row = 0; row < rows_.size(); ++row)
            if (keyOf_(rows_.at(row)) == key)
                return row;
        return std::nullopt;
    }

    // Replaces the rows: removed and inserted rows are announced as such and
    // rows whose value changed as changed data. Only a change of the order of
    // the rows that stay (or keys that repeat) resets the model.
    void setRows(QList<Row> rows)
    {
        if (!uniqueKeys(rows) || !uniqueKeys(rows_)) {
            beginResetModel();
            rows_ = std::move(rows);
            endResetModel();
            return;
        }
        QHash<Key, int> wanted;
        wanted.reserve(rows.size());
        for (int i = 0; i < rows.size(); ++i)
            wanted.insert(keyOf_(rows.at(i)), i);

        // Rows that go, from the end so the indexes in front stay right.
        for (int last = int(rows_.size()) - 1; last >= 0;) {
            if (wanted.contains(keyOf_(rows_.at(last)))) {
                --last;
                continue;
            }
            int first = last;
            while (first > 0 && !wanted.contains(keyOf_(rows_.at(first - 1))))
                --first;
            beginRemoveRows({}, first, last);
            rows_.remove(first, last - first + 1);
            endRemoveRows();
            last = first - 1;
        }

        // The rows that stay must keep their order, or nothing else can be said.
        int previous = -1;
        for (const Row &row : std::as_const(rows_)) {
            const int at = wanted.value(keyOf_(row));
            if (at < previous) {
                beginResetModel();
                rows_ = std::move(rows);
                endResetModel();
                return;
            }
            previous = at;
        }

        // Walk the new rows: runs missing here are inserted, others compared.
        int here = 0;
        int changedFirst = -1;
        const auto flushChanged = [&](int end) {
            if (changedFirst >= 0)
                Q_EMIT dataChanged(index(changedFirst), index(end - 1));
            changedFirst = -1;
        };
        for (int i = 0; i < rows.size();) {
            if (here < rows_.size() && keyOf_(rows_.at(here)) == keyOf_(rows.at(i))) {
                if (!(rows_.at(here) == rows.at(i))) {
                    rows_[here] = rows.at(i);
                    if (changedFirst < 0)
                        changedFirst = here;
                } else {
                    flushChanged(here);
                }
                ++here;
                ++i;
                continue;
            }
            flushChanged(here);
            const Key next = here < rows_.size() ? keyOf_(rows_.at(here)) : Key();
            int end = i;
            while (end < rows.size() && !(here < rows_.size() && keyOf_(rows.at(end)) == next))
                ++end;
            beginInsertRows({}, here, here + (end - i) - 1);
            for (int k = i; k < end; ++k)
                rows_.insert(here + (k - i), rows.at(k));
            endInsertRows();
            here += end - i;
            i = end;
        }
        flushChanged(here);
    }

private:
    bool uniqueKeys(const QList<Row> &rows) const
    {
        QSet<Key> seen;
        seen.reserve(rows.size());
        for (const Row &row : rows)
            seen.insert(keyOf_(row));
        return seen.size() == rows.size();
    }

    KeyOf keyOf_;
    QList<Row> rows_;
};
