#include "../../src/pipeline/word_case.hpp"

#include <gtest/gtest.h>

#include "talmora/base/unicode.hpp"

namespace talmora::text {
namespace {

// The byte path for ASCII and Latin-1 letters must agree with the full mapping.
TEST(WordCase, LowerWordAgreesWithTheFullMapping) {
  for (const char* word :
       {"", "Paciente", "MÉDICO", "ÁÉÍÓÚÑÜ", "ÀÂÃÄÅÆÇÈÊËÌÎÏÐÒÔÕÖØÙÛÝÞ", "ß", "ÿ", "×", "3×4", "çÇ",
        "ΣΟΦΙΑ", "İstanbul", "ǅ", "Ωmega", "niño", "\xC3", "a\xC3(", "\xC3\xC3", "ﬁ"}) {
    EXPECT_EQ(lower_word(word), base::to_lower(word)) << word;
  }
}

}  // namespace
}  // namespace talmora::text
