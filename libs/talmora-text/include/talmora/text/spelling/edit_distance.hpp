#pragma once
// The Levenshtein distance between two sound keys, with unit costs, over bytes (the keys
// are ASCII). Keeps one row of the table.

#include <cstddef>
#include <string_view>

namespace talmora::text {

std::size_t edit_distance(std::string_view a, std::string_view b);

// The distance when it is at most limit, otherwise limit + 1; stops as soon as a row of
// the table shows that the limit is passed.
std::size_t edit_distance_within(std::string_view a, std::string_view b, std::size_t limit);

}  // namespace talmora::text
