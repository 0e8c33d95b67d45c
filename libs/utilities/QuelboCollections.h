#pragma once

#include <iterator>
#include <optional>

// The element at `index` when it is a valid index of the collection, else absent.
template <typename Collection, typename Index>
auto xsafe(const Collection &collection, Index index) -> std::optional<std::decay_t<decltype(*std::begin(collection))>>
{
    using std::size;
    if (index < 0 || static_cast<std::size_t>(index) >= static_cast<std::size_t>(size(collection)))
        return std::nullopt;
    return *std::next(std::begin(collection), index);
}
