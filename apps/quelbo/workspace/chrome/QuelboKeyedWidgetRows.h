#pragma once

#include "apps/quelbo/workspace/chrome/QuelboLayoutPlacement.h"

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <utility>

// Rows of widgets in a box layout, one for each keyed value, kept in
// place: setRows() takes away the widgets of the keys that went, makes
// those of the keys that came, makes again a row whose value changed, and
// keeps the rows in the values' order. A row that stays keeps its widget,
// so the control the user stands on keeps the keyboard. For short lists
// whose rows hold real buttons; keys are unique.
template <typename Row, typename Key = QString>
class QuelboKeyedWidgetRows {
public:
    using KeyOf = std::function<Key(const Row &)>;
    using Make = std::function<QWidget *(const Row &)>;

    // The rows sit in `layout` from index `first` on, before what follows them.
    QuelboKeyedWidgetRows(QBoxLayout &layout, int first, KeyOf keyOf, Make make)
        : layout_(layout)
        , first_(first)
        , keyOf_(std::move(keyOf))
        , make_(std::move(make))
    {
    }

    qsizetype count() const { return order_.size(); }
    QWidget *widget(const Key &key) const
    {
        const auto found = entries_.constFind(key);
        return found == entries_.constEnd() ? nullptr : found->widget;
    }

    void setRows(const QList<Row> &rows)
    {
        QHash<Key, Entry> previous = std::exchange(entries_, {});
        QList<Key> order;
        order.reserve(rows.size());
        for (const Row &row : rows) {
            const Key key = keyOf_(row);
            order.append(key);
            auto kept = previous.find(key);
            if (kept != previous.end() && kept->row == row) {
                entries_.insert(key, *kept);
                previous.erase(kept);
                continue;
            }
            if (kept != previous.end()) {
                retire(kept->widget);
                previous.erase(kept);
            }
            entries_.insert(key, Entry{row, make_(row)});
        }
        for (const Entry &gone : std::as_const(previous))
            retire(gone.widget);
        // Place each row where it belongs; a widget already there stays put.
        QList<QWidget *> widgets;
        widgets.reserve(order.size());
        for (const Key &key : std::as_const(order))
            widgets.append(entries_.value(key).widget);
        QuelboLayoutPlacement::place(layout_, first_, widgets);
        order_ = std::move(order);
    }

private:
    struct Entry {
        Row row;
        QWidget *widget = nullptr;
    };

    // Later, not now: the row may be the one whose button is being handled.
    void retire(QWidget *widget)
    {
        layout_.removeWidget(widget);
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
    }

    QBoxLayout &layout_;
    int first_;
    KeyOf keyOf_;
    Make make_;
    QList<Key> order_;
    QHash<Key, Entry> entries_;
};
