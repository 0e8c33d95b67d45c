#pragma once

#include <span>
#include <vector>

// A shortest edit script between two sequences of line identifiers (equal
// identifiers mean equal lines): which original indices are removed and which
// working indices are inserted. The lines left unflagged on both sides pair up
// in order and are equal pair by pair.
struct QuelboLineDifference {
    std::vector<bool> removed;
    std::vector<bool> inserted;

    static QuelboLineDifference between(std::span<const int> original, std::span<const int> working);
};
