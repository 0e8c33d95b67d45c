#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QList>
#include <QPair>
#include <QWidget>

class QGridLayout;
class QLabel;

// The Docker overview: the engine symbol, "Docker Dashboard" and one tile
// per resource kind with its count, in one row when it fits the width and
// in two rows of two otherwise.
class QuelboDockerDashboard : public QWidget {
    Q_OBJECT
public:
    QuelboDockerDashboard(const QList<QPair<QString, qsizetype>> &counts, const QuelboChromeColors &ink, QWidget *parent = nullptr);

    // The tiles' counts as shown, in order.
    QStringList shownCounts() const;
    bool tilesInOneRow() const { return oneRow_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrangeTiles();

    QList<QWidget *> tiles_;
    QList<QLabel *> countLabels_;
    QWidget *tileArea_;
    QGridLayout *grid_;
    bool oneRow_ = true;
    bool arranged_ = false;
};
