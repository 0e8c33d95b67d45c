#pragma once

#include <QProxyStyle>

// The application's widget style: Fusion, with one change for the dark
// appearance. Fusion outlines radio buttons and check boxes in a darker shade
// of the window colour, which on a dark window leaves an unchecked one all
// but invisible; here they get a ring in a muted shade of the text colour.
class QuelboAppStyle : public QProxyStyle {
public:
    QuelboAppStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};
