#pragma once

#include "QuelboPanelRowDelegate.h"

// Draws one diagnostic in the problems list: its severity's icon, the
// message and the line and column; the chosen one in the selection's gold.
class QuelboProblemDelegate : public QuelboPanelRowDelegate {
    Q_OBJECT
public:
    explicit QuelboProblemDelegate(QObject *parent = nullptr);

    // Errors in the error tone, warnings in gold, the rest secondary.
    static QColor severityColour(const QString &severity, const QuelboChromeColors &ink);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
