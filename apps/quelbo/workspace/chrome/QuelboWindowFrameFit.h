#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Keeps a top-level window on its screen: its first frame and the frame it
// is restored to never reach past the screen's available area (panels and
// docks left out), however small the screen or large its scale factor.
namespace QuelboWindowFrameFit {

struct Fitted {
    QRect frame;       // the outer frame, title bar included
    QSize minimumSize; // the outer minimum, lowered where the screen is smaller
};

// The frame as it is when it lies inside `available`; otherwise no larger
// than `available` (nor smaller than `minimum`, unless the screen is) and
// moved the least that brings it inside. An empty `available` (no screen
// known) keeps the frame.
Fitted fit(const QRect &frame, const QRect &available, const QSize &minimum);

// Where a window of `size` first opens: centred over `over` (or over the
// screen when `over` is empty), no larger than `available` and moved the
// least that brings it inside.
QRect placeOver(const QSize &size, const QRect &over, const QRect &available);

// Gives a child window (a dialog, a tool window) its first frame before it
// is shown: centred over `owner` (or its screen) and within the owner's
// screen, its minimum lowered where the screen is smaller.
void placeChildWindow(QWidget *window, const QWidget *owner);

// Applies `fit` to a top-level widget with its designed minimum size (the
// window manager's frame counted once the window has one). A maximised or
// full-screen window is the window manager's to place.
void fitIntoScreen(QWidget *window, const QSize &designedMinimum);

} // namespace QuelboWindowFrameFit
