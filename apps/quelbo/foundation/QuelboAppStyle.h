#pragma once

#include <QProxyStyle>

// The application's widget style: Fusion, with two changes. Fusion outlines
// radio buttons and check boxes in a darker shade of the window colour,
// which on a dark window leaves an unchecked one all but invisible; here
// they get a ring in a muted shade of the text colour. And a push button
// keeps a margin beside its text, which Fusion lets touch its frame.
class QuelboAppStyle : public QProxyStyle {
public:
    QuelboAppStyle();

    // The least room beside a push button's text, on each side.
    static int pushButtonTextMargin();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget = nullptr) const override;
};
