#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QStyledItemDelegate>

// Draws one diagnostic in the problems list: its severity's icon, the
// message and the line and column; the chosen one in the selection's gold.
class QuelboProblemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit QuelboProblemDelegate(QObject *parent = nullptr);

    // Errors in the error tone, warnings in gold, the rest secondary.
    static QColor severityColour(const QString &severity, const QuelboChromeColors &ink);

    void setInk(const QuelboChromeColors &ink) { ink_ = ink; }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QuelboChromeColors ink_;
};
