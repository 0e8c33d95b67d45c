#pragma once

#include "apps/quelbo/environment/services/model/QuelboDockerRules.h"

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QWidget>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPixmap;

// The card the Docker details show their labelled values in: rows without
// gaps on the panel colour in a rounded outline, each a label in a fixed
// column and a selectable value, every row ruled along its bottom.
class QuelboDockerDetailCard : public QWidget {
    Q_OBJECT
public:
    QuelboDockerDetailCard(const QList<QuelboDockerRules::DetailRow> &rows, const QuelboChromeColors &ink, QWidget *parent = nullptr);

    // The value label of the row so labelled, or none.
    QLabel *valueLabel(const QString &label) const;

    // Whether each label stands over its value (a narrow card).
    bool stacked() const { return stacked_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    QuelboChromeColors ink_;
    QList<QWidget *> rows_;
    QList<QPair<QString, QLabel *>> values_;
    QList<QBoxLayout *> rowLayouts_;
    QList<QLabel *> labels_;
    // The widest label: the column the values line up after.
    int labelWidth_ = 0;
    // Identifiers do not wrap: they are cut in the middle to the width, whole in `full`.
    struct Identifier {
        QLabel *value;
        QString full;
    };
    QList<Identifier> identifiers_;
    bool stacked_ = false;
};

// The head of a Docker details page: its symbol beside the title and the
// line under it, in a row the page goes on to fill with its own controls.
struct QuelboDockerDetailHeading {
    QHBoxLayout *row;
    QLabel *title;
    QLabel *subtitle;
};
QuelboDockerDetailHeading makeDockerDetailHeading(QWidget *content, const QPixmap &symbol, const QString &title,
                                                  const QString &subtitle, const QColor &subtitleColour, const QuelboChromeColors &ink);

// Fills a details page with its content in a vertical scroll view.
void fillDockerDetailsPage(QWidget *page, QWidget *content);
