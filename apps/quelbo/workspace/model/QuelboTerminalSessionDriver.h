#pragma once

#include "apps/quelbo/workspace/chrome/model/QuelboResultsSurface.h"

// Starts and stops the Helper terminal sessions of the terminal, console and
// debug surfaces of one window; the run orchestration provides it. Starting
// records the session's identifier among the terminals model's open
// sessions; stopping closes the session, removes the identifier, resets the
// surface's terminal state and clears the debug location.
class QuelboTerminalSessionDriver {
public:
    virtual ~QuelboTerminalSessionDriver() = default;
    virtual void startTerminalSession(QuelboResultsSurface surface) = 0;
    virtual void stopTerminalSession(QuelboResultsSurface surface) = 0;
};
