#pragma once

#include "QuelboProjectOverviewContent.h"

#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class QuelboProjectOverviewDetailRow;

// A captioned section of the project overview: the title in the caption
// font and the secondary colour, then the content, rows 7 points apart.
class QuelboProjectOverviewSection : public QWidget {
    Q_OBJECT
public:
    explicit QuelboProjectOverviewSection(const QString &title, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return title_; }
    QVBoxLayout *contentLayout() const { return content_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColours();

    QLabel *title_;
    QVBoxLayout *content_;
};

// A column of detail rows that follows a list of rows: it keeps its row
// widgets and hides the ones a shorter list leaves over, so a new value
// never tears down a widget under the pointer.
class QuelboProjectOverviewRows : public QWidget {
    Q_OBJECT
public:
    explicit QuelboProjectOverviewRows(QWidget *parent = nullptr);

    void setRows(const QList<QuelboProjectOverviewRow> &rows);
    // The rows shown, in order.
    QList<QuelboProjectOverviewRow> rows() const;
    QuelboProjectOverviewDetailRow *rowWidget(int index) const { return widgets_.value(index); }
    // The shown row with this title; null when there is none.
    QuelboProjectOverviewDetailRow *findRow(const QString &title) const;

private:
    QVBoxLayout *column_;
    QList<QuelboProjectOverviewDetailRow *> widgets_;
    int shown_ = 0;
};
