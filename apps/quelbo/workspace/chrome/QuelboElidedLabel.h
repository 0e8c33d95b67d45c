#pragma once

#include <QColor>
#include <QWidget>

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

    // A line's height with room for an underscore, which some fonts draw
    // below their descent: cut off, "test_a.py" reads "test a.py".
    static int lineHeight(const QFontMetrics &metrics);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    QColor colour_;
    Qt::TextElideMode mode_;
};
