#include "talmora/desktop/componentes/component_version.hpp"

#include <algorithm>

namespace talmora::desktop {
namespace {

bool all_digits(std::string_view part) {
  return !part.empty() &&
         std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Numbers of any length: without leading zeros, the longer one is larger.
std::strong_ordering compare_numbers(std::string_view a, std::string_view b) {
  a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
  b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
  if (auto by_length = a.size() <=> b.size(); by_length != 0) return by_length;
  return a.compare(b) <=> 0;
}

// The part before the next "." and the rest after it; a finished text gives "0".
std::string_view next_part(std::string_view& rest, bool& finished) {
  if (finished) return "0";
  std::size_t dot = rest.find('.');
  std::string_view part = rest.substr(0, dot);
  if (dot == std::string_view::npos) {
    finished = true;
  } else {
    rest.remove_prefix(dot + 1);
  }
  return part;
}

}  // namespace

std::strong_ordering compare_component_versions(std::string_view a, std::string_view b) {
  bool a_done = false;
  bool b_done = false;
  while (!a_done || !b_done) {
    std::string_view pa = next_part(a, a_done);
    std::string_view pb = next_part(b, b_done);
    std::strong_ordering order =
        all_digits(pa) && all_digits(pb) ? compare_numbers(pa, pb) : pa.compare(pb) <=> 0;
    if (order != 0) return order;
  }
  return std::strong_ordering::equal;
}

}  // namespace talmora::desktop
