#pragma once

#include "QuelboDockerRules.h"

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QWidget>

class QLabel;

// The card the Docker details show their labelled values in: rows without
// gaps on the panel colour in a rounded outline, each a label in a fixed
// column and a selectable value, every row ruled along its bottom.
class QuelboDockerDetailCard : public QWidget {
    Q_OBJECT
public:
    QuelboDockerDetailCard(const QList<QuelboDockerRules::DetailRow> &rows, const QuelboChromeColors &ink, QWidget *parent = nullptr);

    // The value label of the row so labelled, or none.
    QLabel *valueLabel(const QString &label) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QuelboChromeColors ink_;
    QList<QWidget *> rows_;
    QList<QPair<QString, QLabel *>> values_;
};
