#pragma once

#include <QString>

#include <chrono>

// A language request an editor waits on, told beside the caret once it has
// taken a while: which request (a later one replaces it), what it asks, and
// since when.
struct QuelboLanguageWaitingNote {
    quint64 number = 0;
    QString feature;
    QString projectPath;
    std::chrono::steady_clock::time_point since;
    bool shown = false;

    // "Waiting for the checker… 3 s", with why when the project's checker
    // still analyses the project.
    QString text() const;
};
