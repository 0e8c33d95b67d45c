#pragma once

#include <chrono>
#include <optional>

// What a project's language servers are doing, for its window to show.
struct QuelboLanguageServerActivity {
    bool running = false;
    // Since when a server starts, reads the project or checks a file; absent
    // while none does.
    std::optional<std::chrono::steady_clock::time_point> analysingSince;

    bool operator==(const QuelboLanguageServerActivity &) const = default;
};
