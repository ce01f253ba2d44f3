#include "talmora/text/spelling/phonetic_key.hpp"

#include <gtest/gtest.h>

#include <string>

namespace talmora::text {
namespace {

TEST(PhoneticKey, MapsSpanishSpellingsToOneKey) {
  struct Case {
    std::string in, key;
  };
  const Case cases[] = {
      {"paracetamol", "parasetamol"},
      {"para cetamol", "parasetamol"},  // blanks dropped before the walk
      {"Quetiapina", "ketiapina"},
      {"ketiapina", "ketiapina"},
      {"acetaminofén", "asetaminofen"},
      {"guerra", "gera"},
      {"gigante", "jigante"},
      {"llave", "yabe"},
      {"chocolate", "Cokolate"},
      {"CHOCOLATE", "Cokolate"},
      // qu drops the u; a q without u still sounds k
      {"qatar", "katar"},
      // gu before a or o keeps the u; ü folds to u, so güi drops it like gui
      {"guante", "guante"},
      {"pingüino", "pingino"},
      // y sounds i only as the last letter; w and v sound b; z sounds s
      {"yeso hoy", "yesoi"},
      {"wilson vaz", "bilsonbas"},
      // h emits nothing, so the letters around it collapse when equal
      {"aha", "a"},
      {"cc", "k"},
      // ñ, digits and other letters are dropped
      {"niño 5mg", "niomg"},
      {"", ""},
      {"123 -", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(phonetic_key(c.in), c.key) << c.in;
}

}  // namespace
}  // namespace talmora::text
