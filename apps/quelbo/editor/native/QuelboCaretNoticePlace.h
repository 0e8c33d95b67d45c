#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a notice beside the caret goes. Below the caret's line as a rule; when
// the completion list already hangs there (a refusal told while completing
// from the file's own words), the notice goes above the line, or under the
// list when there is no room above, so neither hides the other. All in
// screen coordinates.
namespace QuelboCaretNoticePlace {

// `caret` is the caret's rectangle, `list` the open completion list (empty
// when none is open), `screen` the available area of the caret's screen.
QPoint topLeft(const QRect &caret, const QSize &notice, const QRect &list, const QRect &screen);

} // namespace QuelboCaretNoticePlace
