#pragma once

#include <QColor>
#include <QWidget>

class QHBoxLayout;

// A row of the dock's surfaces with a fixed height, inner insets and a
// 1-point rule along its top or bottom edge, optionally on a fill.
class QuelboDockBar : public QWidget {
    Q_OBJECT
public:
    enum class Rule { top, bottom };
    QuelboDockBar(int height, int inset, int spacing, Rule rule, QWidget *parent = nullptr);

    QHBoxLayout *row() const { return row_; }
    void setColours(const QColor &rule, const QColor &fill = Qt::transparent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *row_;
    Rule rule_;
    QColor ruleColour_;
    QColor fill_ = Qt::transparent;
};

// One line of text elided in the middle (or at the end) when it does not fit.
class QuelboElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit QuelboElidedLabel(Qt::TextElideMode mode = Qt::ElideMiddle, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return text_; }
    void setColour(const QColor &colour);
    QColor colour() const { return colour_; }
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    QColor colour_;
    Qt::TextElideMode mode_;
};
