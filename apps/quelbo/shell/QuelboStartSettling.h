#pragma once

// The start settles (QuelboAfterStart) when the first editor has its
// document on screen. For a start where none reports (another editor engine,
// no file to open, only the launcher) it settles a while after the first
// window of the application painted, or after a longer while when none
// paints. Main thread only.
namespace QuelboStartSettling {

// Begins the start (QuelboAfterStart::begin()) and watches for that.
void begin();

} // namespace QuelboStartSettling
