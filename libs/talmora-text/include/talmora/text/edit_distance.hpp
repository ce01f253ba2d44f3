#pragma once
// The Levenshtein distance between two sound keys, with unit costs, over bytes (the keys
// are ASCII). Keeps one row of the table.

#include <cstddef>
#include <string_view>

namespace talmora::text {

std::size_t edit_distance(std::string_view a, std::string_view b);

}  // namespace talmora::text
