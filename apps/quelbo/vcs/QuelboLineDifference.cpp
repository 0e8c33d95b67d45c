#include "QuelboLineDifference.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Myers' difference in linear space: find the middle of a shortest path from
// both ends at once, split there and solve the halves.
class MyersDiffer {
public:
    MyersDiffer(std::span<const int> a, std::span<const int> b, std::vector<bool> &removed, std::vector<bool> &inserted)
        : a_(a), b_(b), removed_(removed), inserted_(inserted)
    {
    }

    void diff(int aLo, int aHi, int bLo, int bHi)
    {
        while (aLo < aHi && bLo < bHi && a_[aLo] == b_[bLo])
            ++aLo, ++bLo;
        while (aLo < aHi && bLo < bHi && a_[aHi - 1] == b_[bHi - 1])
            --aHi, --bHi;
        if (aLo == aHi || bLo == bHi) {
            markAll(aLo, aHi, bLo, bHi);
            return;
        }
        const auto split = middle(aLo, aHi, bLo, bHi);
        const int n = aHi - aLo;
        const int m = bHi - bLo;
        // A split at either end would not shrink the problem; only a
        // sequence pair with nothing in common gets here without a middle.
        if (!split || (split->first == 0 && split->second == 0) || (split->first == n && split->second == m)) {
            markAll(aLo, aHi, bLo, bHi);
            return;
        }
        diff(aLo, aLo + split->first, bLo, bLo + split->second);
        diff(aLo + split->first, aHi, bLo + split->second, bHi);
    }

private:
    void markAll(int aLo, int aHi, int bLo, int bHi)
    {
        std::fill(removed_.begin() + aLo, removed_.begin() + aHi, true);
        std::fill(inserted_.begin() + bLo, inserted_.begin() + bHi, true);
    }

    // The point where the forward and the reverse search meet, as offsets
    // into the two ranges; none when the ranges share no element.
    std::optional<std::pair<int, int>> middle(int aLo, int aHi, int bLo, int bHi)
    {
        const int n = aHi - aLo;
        const int m = bHi - bLo;
        const int maxD = (n + m + 1) / 2;
        const int offset = maxD;
        const int length = 2 * maxD + 2;
        forward_.assign(length, -1);
        reverse_.assign(length, -1);
        forward_[offset + 1] = 0;
        reverse_[offset + 1] = 0;
        const int delta = n - m;
        // With an odd delta the forward search meets the reverse one, else the reverse meets the forward.
        const bool front = (delta % 2) != 0;
        int k1start = 0, k1end = 0, k2start = 0, k2end = 0;
        auto A = [&](int i) { return a_[aLo + i]; };
        auto B = [&](int j) { return b_[bLo + j]; };
        for (int d = 0; d < maxD; ++d) {
            for (int k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
                const int k1o = offset + k1;
                int x1 = (k1 == -d || (k1 != d && forward_[k1o - 1] < forward_[k1o + 1])) ? forward_[k1o + 1]
                                                                                        : forward_[k1o - 1] + 1;
                int y1 = x1 - k1;
                while (x1 < n && y1 < m && A(x1) == B(y1))
                    ++x1, ++y1;
                forward_[k1o] = x1;
                if (x1 > n) {
                    k1end += 2;
                } else if (y1 > m) {
                    k1start += 2;
                } else if (front) {
                    const int k2o = offset + delta - k1;
                    if (k2o >= 0 && k2o < length && reverse_[k2o] != -1 && x1 >= n - reverse_[k2o])
                        return std::pair{x1, y1};
                }
            }
            for (int k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
                const int k2o = offset + k2;
                int x2 = (k2 == -d || (k2 != d && reverse_[k2o - 1] < reverse_[k2o + 1])) ? reverse_[k2o + 1]
                                                                                        : reverse_[k2o - 1] + 1;
                int y2 = x2 - k2;
                while (x2 < n && y2 < m && A(n - x2 - 1) == B(m - y2 - 1))
                    ++x2, ++y2;
                reverse_[k2o] = x2;
                if (x2 > n) {
                    k2end += 2;
                } else if (y2 > m) {
                    k2start += 2;
                } else if (!front) {
                    const int k1o = offset + delta - k2;
                    if (k1o >= 0 && k1o < length && forward_[k1o] != -1) {
                        const int x1 = forward_[k1o];
                        const int y1 = offset + x1 - k1o;
                        if (x1 >= n - x2)
                            return std::pair{x1, y1};
                    }
                }
            }
            if (d + 1 >= costLimit)
                return furthestPoint(n, m, offset, d, k1start, k1end, k2start, k2end);
        }
        return std::nullopt;
    }

    // Two long texts with little in common and many repeated lines (data
    // files, generated code) would need a search over most of the square.
    // Past this many steps the search stops and splits at the point either
    // direction has reached furthest: the script stays valid, only possibly
    // not the shortest, and only for differences of thousands of lines.
    static constexpr int costLimit = 1024;

    std::pair<int, int> furthestPoint(int n, int m, int offset, int d, int k1start, int k1end, int k2start, int k2end) const
    {
        std::pair<int, int> forward{0, 0};
        int forwardReach = -1;
        for (int k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
            const int x = forward_[offset + k1];
            const int y = x - k1;
            if (x >= 0 && x <= n && y >= 0 && y <= m && x + y > forwardReach) {
                forwardReach = x + y;
                forward = {x, y};
            }
        }
        std::pair<int, int> reverse{n, m};
        int reverseReach = -1;
        for (int k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
            const int x = reverse_[offset + k2];
            const int y = x - k2;
            if (x >= 0 && x <= n && y >= 0 && y <= m && x + y > reverseReach) {
                reverseReach = x + y;
                reverse = {n - x, m - y};
            }
        }
        return forwardReach >= reverseReach ? forward : reverse;
    }

    std::span<const int> a_;
    std::span<const int> b_;
    std::vector<bool> &removed_;
    std::vector<bool> &inserted_;
    // Reused by every split; a split only needs room for its own range.
    std::vector<int> forward_;
    std::vector<int> reverse_;
};

} // namespace

QuelboLineDifference QuelboLineDifference::between(std::span<const int> original, std::span<const int> working)
{
    QuelboLineDifference result;
    result.removed.assign(original.size(), false);
    result.inserted.assign(working.size(), false);

    // A line that occurs only on one side can never be matched, so it is
    // removed or inserted whatever the rest does. Leaving such lines out
    // before the search keeps the script shortest and makes the usual edit
    // (a few new or rewritten lines) cheap even in a long file.
    int maxId = -1;
    for (int id : original)
        maxId = std::max(maxId, id);
    for (int id : working)
        maxId = std::max(maxId, id);
    std::vector<unsigned char> seen(std::size_t(maxId + 1), 0);
    for (int id : original)
        seen[std::size_t(id)] |= 1;
    for (int id : working)
        seen[std::size_t(id)] |= 2;

    std::vector<int> a, b, aIndex, bIndex;
    a.reserve(original.size());
    aIndex.reserve(original.size());
    b.reserve(working.size());
    bIndex.reserve(working.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
        if (seen[std::size_t(original[i])] == 3) {
            a.push_back(original[i]);
            aIndex.push_back(int(i));
        } else {
            result.removed[i] = true;
        }
    }
    for (std::size_t j = 0; j < working.size(); ++j) {
        if (seen[std::size_t(working[j])] == 3) {
            b.push_back(working[j]);
            bIndex.push_back(int(j));
        } else {
            result.inserted[j] = true;
        }
    }

    std::vector<bool> removed(a.size(), false);
    std::vector<bool> inserted(b.size(), false);
    MyersDiffer(a, b, removed, inserted).diff(0, int(a.size()), 0, int(b.size()));
    for (std::size_t i = 0; i < a.size(); ++i)
        if (removed[i])
            result.removed[std::size_t(aIndex[i])] = true;
    for (std::size_t j = 0; j < b.size(); ++j)
        if (inserted[j])
            result.inserted[std::size_t(bIndex[j])] = true;
    return result;
}
