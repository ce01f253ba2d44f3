#pragma once
// Hashing that lets maps and sets keyed by std::string be searched with a string_view,
// without building a string for each lookup (with std::equal_to<>).

#include <cstddef>
#include <functional>
#include <string_view>

namespace talmora::base {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

}  // namespace talmora::base
