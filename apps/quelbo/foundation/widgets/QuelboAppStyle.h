#pragma once

#include <QProxyStyle>
#include <QRect>

#include <optional>

// The application's widget style: Fusion, with three changes.
// - On a dark window Fusion outlines radio buttons and check boxes in a
//   darker shade of the window colour, which leaves an unchecked one all
//   but invisible; here they get a ring in a muted shade of the text colour.
// - The keyboard's place shows in the theme's focus colour (its accent), in
//   every theme, by this one rule for every widget: the current row of a
//   list or tree that has the keyboard gets a ring in it, whatever its
//   delegates draw, and so does a control that has it (a field always, a
//   button, box or control of our own once the keyboard moved there), in
//   place of Fusion's own darker outline; a line of the canvas colour
//   inside the ring keeps it visible on a fill of the accent.
// - A push button keeps a margin beside its text, which Fusion lets touch
//   its frame.
class QuelboAppStyle : public QProxyStyle {
public:
    QuelboAppStyle();

    // The least room beside a push button's text, on each side.
    static int pushButtonTextMargin();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;

    // Where the ring is drawn: the current row of a focused item view (in
    // its viewport), or the whole of a control of the application's own
    // that has the keyboard; none otherwise.
    static std::optional<QRect> focusRing(const QWidget *painted);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ringing_ = false;
};
