#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QStyledItemDelegate>

// Draws one installed Ollama model: the chip, the name and the size below
// it, on the accent when it is the chosen model.
class QuelboOllamaInstalledModelDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    QuelboOllamaInstalledModelDelegate(const QuelboChromeColors &ink, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QuelboChromeColors ink_;
};
