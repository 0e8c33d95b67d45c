#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QStyledItemDelegate>

// Draws one model of the ollama.com catalogue: the download symbol, the
// name with its size below, and a "Download" button at the trailing end,
// dimmed while another download runs.
class QuelboOllamaCatalogModelDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    QuelboOllamaCatalogModelDelegate(const QuelboChromeColors &ink, QObject *parent = nullptr);

    // Where a row's "Download" button lies.
    static QRect downloadButtonRect(const QRect &row);
    void setDownloadsEnabled(bool enabled) { downloadsEnabled_ = enabled; }
    bool downloadsEnabled() const { return downloadsEnabled_; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QuelboChromeColors ink_;
    bool downloadsEnabled_ = true;
};
