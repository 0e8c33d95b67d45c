#pragma once

#include <QProxyStyle>
#include <QRect>

#include <optional>

class QAbstractButton;
class QColor;
class QSplitter;
class QToolButton;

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
// A widget asks for a look of its own through the setters below (a property
// the style reads), never through a style sheet: a sheet hands the widget and
// all it holds to Qt's style-sheet style, which draws them apart from this one.
class QuelboAppStyle : public QProxyStyle {
public:
    QuelboAppStyle();

    // The least room beside a push button's text, on each side.
    static int pushButtonTextMargin();

    // A button drawn as its icon and text alone: no panel, frame or fill, at
    // rest, under the pointer or pressed. The ring still shows the keyboard.
    static void setBare(QAbstractButton *button);
    // The room on each side of a button's icon and text, across and down, in
    // place of the style's margins: the button is as large as its content,
    // this room and (unless it is bare) a hairline frame.
    static void setPadding(QAbstractButton *button, int across, int down);
    // A button's text underlined while the pointer is over it, as a link's.
    static void setUnderlineOnHover(QAbstractButton *button);
    // A button whose icon and text start at its leading edge, as a line of
    // text does, however wide it is laid out.
    static void setLeading(QAbstractButton *button);
    // A tool button that opens a menu, without the arrow Fusion draws in its
    // corner: its icon already says so.
    static void hideMenuIndicator(QToolButton *button);
    // Every handle of `splitter` filled with `colour`, in place of Fusion's
    // grip; a transparent colour leaves the handles empty.
    static void setHandleFill(QSplitter *splitter, const QColor &colour);
    // A field, text box or scroll area that shows the surface behind it: no
    // base colour in its frame, and no background filled behind it, its
    // viewport or (a scroll area's) the widget it scrolls. A field has no
    // frame then, nor room for one.
    static void setSeeThrough(QWidget *widget);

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
