#include "talmora/text/terms/word_set.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace talmora::text {
namespace {

constexpr auto kWords = sorted_words(std::to_array<std::string_view>(
    {"a", "de", "del", "dedo", "uña", "uñas", "un", "esternocleidomastoideo", "ácido"}));
static_assert(all_distinct(kWords));
constexpr WordSet WORDS{kWords};

TEST(WordSet, FindsExactlyItsWordsWhateverTheirLengthAndBytes) {
  struct Case {
    std::string_view word;
    bool found;
  };
  const std::vector<Case> cases = {
      {"a", true},
      {"de", true},
      {"del", true},
      {"dedo", true},
      {"uña", true},
      {"uñas", true},
      {"un", true},
      {"esternocleidomastoideo", true},
      {"ácido", true},
      // a prefix, an extension or a neighbour in the order of a word is no word of the set
      {"", false},
      {"d", false},
      {"dedos", false},
      {"dd", false},
      {"una", false},
      {"uño", false},
      {"unas", false},
      {"esternocleidomastoide", false},
      {"acido", false},
      {"b", false},
      {"z", false},
  };
  for (const auto& c : cases) EXPECT_EQ(WORDS.contains(c.word), c.found) << c.word;
}

}  // namespace
}  // namespace talmora::text
