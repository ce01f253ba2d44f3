#include "talmora/text/spelling/strip_accents.hpp"

#include <gtest/gtest.h>

#include <string>

namespace talmora::text {
namespace {

TEST(StripAccents, FoldsTheListedVowelsOnly) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"ÁÉÍÓÚÜ", "AEIOUU"},
      {"àáäèéëìíïòóöùúü", "aaaeeeiiiooouuu"},
      {"Náuseas pingüino acetaminofén", "Nauseas pinguino acetaminofen"},
      // ñ, Ñ and capitals with grave or diaeresis other than Ü are not folded
      {"Ñandú doña", "Ñandu doña"},
      {"ÀÈÌÒÙÄËÏÖ", "ÀÈÌÒÙÄËÏÖ"},
      {"ç â ê ô", "ç â ê ô"},
      // a lone lead byte at the end and other scripts pass through untouched
      {"a\xC3", "a\xC3"},
      {"παρά 日本", "παρά 日本"},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_accents(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace talmora::text
