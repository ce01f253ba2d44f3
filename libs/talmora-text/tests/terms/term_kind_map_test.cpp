/*
 * Exercises the map from term keys to kinds: lookup, overwriting, iteration order, growth, and the
 * same container holding another value type. Keys are built word by word and lookups go through a
 * helper that turns a null result into an empty optional, so a missing key can sit in the same
 * case table as a found one. Each test fills its own map, so no state passes between them.
 */
#include "talmora/text/terms/term_kind_map.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talmora::text {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// Pushes each item as one word without splitting it: {"vitamina d"} gives a one-word key,
// {"vitamina", "d"} a two-word key.
TermKey words(std::initializer_list<std::string_view> list) {
  TermKey key;
  for (const std::string_view word : list) key.push_word(word);
  return key;
}

std::optional<TermKind> kind_of(const TermKindMap& map, const TermKey& key) {
  const TermKind* found = map.find(key);
  return found == nullptr ? std::nullopt : std::optional(*found);
}

TEST(TermKindMap, KeysThatDifferOnlyInTheirWordsStayApartAndTheLastKindWins) {
  TermKindMap map;
  // Two of the six inserts repeat an earlier key with another kind, so the second write must
  // replace the first.
  const std::pair<TermKey, TermKind> inserts[] = {
      {words({"vitamina d"}), TermKind::kMedicamento},
      {words({"vitamina", "d"}), TermKind::kEnfermedad},
      {words({"vitaminad"}), TermKind::kExamen},
      {words({"hepatitis", "b"}), TermKind::kEnfermedad},
      {words({"vitamina", "d"}), TermKind::kAnatomia},
      {words({"hepatitis", "b"}), TermKind::kExamen},
  };
  for (const auto& [key, kind] : inserts) map.insert_or_assign(key, kind);

  struct Case {
    TermKey key;
    std::optional<TermKind> kind;
  };
  const Case cases[] = {
      {words({"vitamina d"}), TermKind::kMedicamento},
      {words({"vitamina", "d"}), TermKind::kAnatomia},
      {words({"vitaminad"}), TermKind::kExamen},
      {words({"hepatitis", "b"}), TermKind::kExamen},
      // absent: part of a key, more than a key, an empty key, other words
      {words({"vitamina"}), std::nullopt},
      {words({"hepatitis"}), std::nullopt},
      {words({"hepatitis", "b", "cronica"}), std::nullopt},
      {words({"hepatitis b"}), std::nullopt},
      {TermKey(), std::nullopt},
      {words({"d", "vitamina"}), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kind_of(map, c.key), c.kind) << c.key.encoded().size();
    // the encoded form finds the same entry as the key
    const TermKind* by_encoded = map.find(c.key.encoded());
    EXPECT_EQ(by_encoded == nullptr ? std::nullopt : std::optional(*by_encoded), c.kind);
  }
  // Six inserts less two repeats leave four entries; the failed lookups above must not have added
  // one.
  EXPECT_EQ(map.size(), 4u);
}

TEST(TermKindMap, IteratesEachKeyOnceInArrivalOrderWithItsLastKind) {
  TermKindMap map;
  map.insert_or_assign(words({"rodilla"}), TermKind::kAnatomia);
  map.insert_or_assign(words({"dolor", "toracico"}), TermKind::kEnfermedad);
  map.insert_or_assign(words({"rodilla"}), TermKind::kMedicamento);
  // The words are held as views, not copies, so the map must stay alive and unchanged until the
  // check below.
  std::vector<std::pair<std::vector<std::string_view>, TermKind>> seen;
  for (const auto& [encoded, kind] : map) seen.emplace_back(TermKey::words_of(encoded), kind);
  // "rodilla" stays first although it was written again last: overwriting changes the kind, not
  // the position.
  EXPECT_THAT(seen, ElementsAre(Pair(ElementsAre("rodilla"), TermKind::kMedicamento),
                                Pair(ElementsAre("dolor", "toracico"), TermKind::kEnfermedad)));
}

TEST(TermKindMap, EmptyMapFindsNothing) {
  const TermKindMap map;
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.find(words({"rodilla"})), nullptr);
  // A default view has a null data pointer as well as zero length.
  EXPECT_EQ(map.find(std::string_view()), nullptr);
  EXPECT_EQ(map.begin(), map.end());
}

// Far more keys than the first table holds, with kinds that change on a second pass: every
// key must keep its own kind through each growth of the table.
TEST(TermKindMap, KeepsEveryKeyThroughTheTableGrowing) {
  constexpr int kKeys = 40'000;
  // Even numbers give two words ("termino", "4"), odd ones a single word with a blank ("termino
  // 5"), so both shapes share the table.
  const auto key_of = [](int i) {
    return i % 2 == 0 ? words({"termino", std::to_string(i)})
                      : words({"termino " + std::to_string(i)});
  };
  // The pass shifts the kind by one, so a rewrite is visible: 4 gives kind 4 in pass 0 and kind 0
  // in pass 1.
  const auto kind_for = [](int i, int pass) { return static_cast<TermKind>((i + pass) % 5); };
  TermKindMap map;
  for (int pass = 0; pass < 2; ++pass) {
    // The step is 1 in pass 0 and 2 in pass 1, so only the even keys are rewritten.
    for (int i = 0; i < kKeys; i += pass + 1) map.insert_or_assign(key_of(i), kind_for(i, pass));
  }
  ASSERT_EQ(map.size(), static_cast<std::size_t>(kKeys));
  for (int i = 0; i < kKeys; ++i) {
    const int pass = i % 2 == 0 ? 1 : 0;
    ASSERT_EQ(kind_of(map, key_of(i)), kind_for(i, pass)) << i;
  }
  // These lie just outside the inserted range and far beyond it, with both key shapes among them.
  for (const int absent : {-1, kKeys, kKeys + 1, 10 * kKeys}) {
    EXPECT_EQ(map.find(key_of(absent)), nullptr) << absent;
  }
  std::size_t visited = 0;
  for (const auto& entry : map) {
    // Compares seven bytes only, because the first word of an odd key also holds its number.
    EXPECT_EQ(TermKey::words_of(entry.first).front().substr(0, 7), "termino");
    ++visited;
  }
  EXPECT_EQ(visited, map.size());
}

TEST(TermMap, HoldsAnOptionalKindThatCanBeChangedInPlace) {
  TermMap<std::optional<TermKind>> map;
  map.insert_or_assign(words({"sodio"}), std::nullopt);
  map.insert_or_assign(words({"hierro"}), std::nullopt);
  // A null pointer means the key is absent; an empty optional means it is present without a kind
  // yet.
  if (auto* found = map.find(words({"sodio"}))) *found = TermKind::kExamen;
  const auto& read_only = map;
  ASSERT_NE(read_only.find(words({"sodio"})), nullptr);
  EXPECT_EQ(*read_only.find(words({"sodio"})), TermKind::kExamen);
  ASSERT_NE(read_only.find(words({"hierro"})), nullptr);
  EXPECT_EQ(*read_only.find(words({"hierro"})), std::nullopt);
  EXPECT_FALSE(read_only.contains(words({"balance"})));
}

}  // namespace
}  // namespace talmora::text
