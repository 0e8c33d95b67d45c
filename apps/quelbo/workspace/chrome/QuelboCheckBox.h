#pragma once

#include <QCheckBox>
#include <QColor>
#include <QRect>

// A check box whose box is drawn in the theme's tones (the platform's box
// vanishes on a dark panel): a small rounded square with a rule, filled
// with a check mark when checked, and its text beside it.
class QuelboCheckBox : public QCheckBox {
    Q_OBJECT
public:
    struct Colours {
        QColor text;
        QColor disabledText;
        QColor rule;         // the unchecked box's outline
        QColor disabledRule; // a disabled box's outline, and a disabled checked box's fill
        QColor box;          // the unchecked box's fill
        QColor checked;      // the checked box's fill and outline
        QColor mark;         // the check mark
        bool operator==(const Colours &) const = default;
    };
    // Where the box and the text go in `bounds`: the box at the left, centred
    // down the height, the text after `spacing`.
    struct Layout {
        QRect box;
        QRect text;
        bool operator==(const Layout &) const = default;
    };
    static Layout layout(const QRect &bounds, int boxSide, int spacing);

    explicit QuelboCheckBox(const QString &text = QString(), QWidget *parent = nullptr);

    void setColours(const Colours &colours);
    const Colours &colours() const { return colours_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;

private:
    Colours colours_;
};
