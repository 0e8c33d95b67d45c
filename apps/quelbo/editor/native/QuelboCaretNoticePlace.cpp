#include "apps/quelbo/editor/native/QuelboCaretNoticePlace.h"

#include <algorithm>

namespace QuelboCaretNoticePlace {

namespace {
constexpr int gap = 2;
}

QPoint topLeft(const QRect &caret, const QSize &notice, const QRect &list, const QRect &screen)
{
    const QPoint below(caret.left(), caret.bottom() + 1 + gap);
    if (list.isEmpty() || !QRect(below, notice).intersects(list))
        return below;
    // Above the caret's line, and above the list too when the toolkit put
    // the list there.
    const int ceiling = std::min(caret.top(), list.top());
    const QPoint above(caret.left(), ceiling - gap - notice.height());
    if (screen.isEmpty() || above.y() >= screen.top())
        return above;
    return QPoint(caret.left(), std::max(caret.bottom(), list.bottom()) + 1 + gap);
}

} // namespace QuelboCaretNoticePlace
