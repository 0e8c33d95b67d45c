#pragma once

class QWidget;

// The start-up milestones a window reaches (see QuelboStartupTrace); each
// does nothing unless the trace is on.
namespace QuelboStartupTraceWidgets {

// Marks `milestone` when the window is first exposed: mapped on screen, with
// its first paint about to be made. Call it before the window is mapped
// (its show event is in time).
void markWhenExposed(QWidget *window, const char *milestone);

} // namespace QuelboStartupTraceWidgets
