#pragma once

#include <QColor>
#include <QWidget>

// One line of text elided in the middle (or at the end) when it does not fit.
// An elided text stays readable: its tooltip (unless one was given) and its
// accessible name carry the whole text.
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
    bool isElided() const { return shownText() != text_; }

    // The tooltip of any control that draws `whole` cut to its width: its
    // own tooltip (`own`) while the text fits; once cut, the whole text
    // first and its own tooltip below it.
    static QString tooltipFor(const QString &whole, const QString &own, bool elided);

    // A line's height with room for an underscore, which some fonts draw
    // below their descent: cut off, "test_a.py" reads "test a.py".
    static int lineHeight(const QFontMetrics &metrics);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateTip();

    QString text_;
    QString shownTip_; // the tooltip this label set itself, replaced as the width changes
    QColor colour_;
    Qt::TextElideMode mode_;
};
