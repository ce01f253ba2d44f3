#pragma once
// Whether a written word begins with a capital letter, as names and headings do.

#include <string_view>

namespace talmora::text {

// A to Z, or a character from U+00C0 up that Unicode marks upper case.
bool starts_with_upper_case(std::string_view written);

}  // namespace talmora::text
