/*
 * Computes frames that lie inside a screen's available area and applies them to windows. The
 * arithmetic is in fit(); placeOver() centres a frame and passes it there, and the two functions
 * that take a widget read its geometry, call these and write the result back. Both set the lowered
 * minimum before resizing, because a widget can't be made smaller than its minimum size.
 */
#include "QuelboWindowFrameFit.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace QuelboWindowFrameFit {

Fitted fit(const QRect &frame, const QRect &available, const QSize &minimum)
{
    if (available.isEmpty())
        return {frame, minimum};
    const QSize lowest = minimum.boundedTo(available.size());
    if (available.contains(frame))
        return {frame, lowest};
    // The screen's limit comes last and so wins over the minimum.
    const QSize size = frame.size().expandedTo(lowest).boundedTo(available.size());
    // The size already fits, so the upper bound is never below the lower one, as std::clamp
    // requires. On a screen 1920 wide starting at 0, a frame 800 wide at x 1500 moves to 1920 -
    // 800 = 1120.
    const int x = std::clamp(frame.x(), available.left(), available.left() + available.width() - size.width());
    const int y = std::clamp(frame.y(), available.top(), available.top() + available.height() - size.height());
    return {QRect(QPoint(x, y), size), lowest};
}

QRect placeOver(const QSize &size, const QRect &over, const QRect &available)
{
    QRect frame(QPoint(), size);
    frame.moveCenter(over.isEmpty() ? available.center() : over.center());
    // A default QSize is -1 by -1, which imposes no minimum.
    return fit(frame, available, QSize()).frame;
}

void placeChildWindow(QWidget *window, const QWidget *owner)
{
    if (!window)
        return;
    const QScreen *screen = owner && owner->screen() ? owner->screen() : window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    window->setMinimumSize(window->minimumSize().boundedTo(available.size()));
    const QSize size = window->size().expandedTo(window->minimumSizeHint().boundedTo(available.size()));
    // Without an owner the empty rectangle makes placeOver() centre on the screen.
    const QRect placed = placeOver(size, owner ? owner->window()->frameGeometry() : QRect(), available);
    window->resize(placed.size());
    window->move(placed.topLeft());
}

void fitIntoScreen(QWidget *window, const QSize &designedMinimum)
{
    if (!window || window->isMaximized() || window->isFullScreen())
        return;
    QScreen *screen = window->screen();
    if (!screen)
        return;
    // Zero before the window manager has framed the window.
    const QRect inner = window->geometry();
    const QRect outer = window->isVisible() ? window->frameGeometry() : inner;
    const QMargins decoration(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                              outer.bottom() - inner.bottom());
    const QSize decorationSize(decoration.left() + decoration.right(), decoration.top() + decoration.bottom());
    // The designed minimum is for the inside of the window, while fit() works on outer frames, so
    // the decoration is added here and taken off below. With a 30-high title bar, a minimum height
    // of 600 becomes 630; a screen 600 high lowers it to 600, leaving 570 inside.
    const Fitted fitted = fit(outer, screen->availableGeometry(), designedMinimum + decorationSize);
    window->setMinimumSize(fitted.minimumSize - decorationSize);
    if (fitted.frame == outer)
        return;
    const QRect placed = fitted.frame - decoration;
    window->resize(placed.size());
    // For a window, resize() takes the size without the frame but move() takes the frame's corner,
    // hence the two different rectangles.
    window->move(fitted.frame.topLeft());
}

} // namespace QuelboWindowFrameFit
