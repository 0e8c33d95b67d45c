#pragma once

#include <functional>

// Runs a start-up job once the first window of the application has been
// painted (or after a short wait when none paints), so the job does not
// keep that window from showing. Main thread only.
namespace QuelboInterpreterStart {

void afterFirstWindow(std::function<void()> job);

} // namespace QuelboInterpreterStart
