#pragma once

#include <QColor>
#include <QProxyStyle>
#include <QRect>

class QScrollBar;

// The look of a scroll bar drawn as a thin capsule in the theme's tones: no
// arrows, no track, a rounded handle that brightens under the pointer. It
// is the style of the scroll bars it is given to (they keep their dragging,
// paging and wheel), not of the rest of the window.
class QuelboThinScrollBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    // The handle's place along the track: its distance from the track's start and its length.
    struct Span {
        int start;
        int length;
        bool operator==(const Span &) const = default;
    };
    // As a scroll bar places its handle: the page's share of the track, at
    // least `minimumLength` long, at the value's share of the rest.
    static Span handleSpan(int track, int minimum, int maximum, int pageStep, int position, int minimumLength, bool upsideDown = false);
    // The track inside a bar's rectangle: a little short of both ends, and
    // clear of the edge the bar stands on.
    static QRect track(const QRect &bar, Qt::Orientation orientation);

    // Gives `bar` this look, its handle in `handle` and, under the pointer,
    // in `hoveredHandle`; called again, it only changes the colours.
    static void apply(QScrollBar *bar, const QColor &handle, const QColor &hoveredHandle);

    QuelboThinScrollBarStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr, const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

private:
    QColor handle_;
    QColor hoveredHandle_;
};
