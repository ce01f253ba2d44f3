#pragma once
// The order of component versions, so that a replayed older list cannot take the
// place of a newer installed version.

#include <compare>
#include <string_view>

namespace talmora::desktop {

// Compares two version names part by part, the parts separated by ".": two parts of
// digits only compare as numbers (9 < 10, 007 == 7), any other pair as bytes. A
// missing part counts as "0", so "2" == "2.0" < "2.0.1".
std::strong_ordering compare_component_versions(std::string_view a, std::string_view b);

}  // namespace talmora::desktop
