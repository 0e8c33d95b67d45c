/*
 * Repeats a check through single-shot timers rather than in a loop, so the event loop keeps
 * running between looks.
 */
#include "QuelboPolling.h"

#include <QObject>
#include <QTimer>

namespace QuelboPolling {

void waitUntil(QObject *context, std::function<std::optional<bool>()> check, int pausesLeft,
               std::function<void(bool)> done)
{
    if (const auto answer = check()) {
        done(*answer);
        return;
    }
    // The check comes before this test, so a count of 2 allows three looks.
    if (pausesLeft == 0) {
        done(false);
        return;
    }
    QTimer::singleShot(pauseMilliseconds, context,
                       [context, check = std::move(check), pausesLeft, done = std::move(done)]() mutable {
                           waitUntil(context, std::move(check), pausesLeft - 1, std::move(done));
                       });
}

} // namespace QuelboPolling
