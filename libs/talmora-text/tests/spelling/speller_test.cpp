#include "talmora/text/spelling/speller.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <latch>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "speller_fixture.hpp"
#include "talmora/text/spelling/edit_distance.hpp"
#include "talmora/text/spelling/embedded_dictionary.hpp"
#include "talmora/text/spelling/spell_dictionary.hpp"

namespace talmora::text {
namespace {

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The build step must hand the engine UTF-8 flags, all six MAP groups (ñ among them) and
// the REP pairs, with LF line ends and a count line that matches the word file.
TEST(EmbeddedDictionary, HasTheFormTheSpellerLoads) {
  const std::string_view affix = es_co_affix_text();
  const std::vector<std::string_view> lines = lines_of(affix);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "SET UTF-8");
  EXPECT_EQ(lines[1], "FLAG UTF-8");
  EXPECT_TRUE(lines[2].starts_with("TRY ")) << lines[2];
  EXPECT_EQ(affix.find('\r'), std::string_view::npos);
  EXPECT_TRUE(affix.ends_with('\n'));

  std::vector<std::string_view> maps;
  std::size_t rep_pairs = 0;
  std::string rep_count;
  for (std::string_view line : lines) {
    if (line.starts_with("MAP ")) maps.push_back(line.substr(4));
    if (line.starts_with("REP ")) {
      std::string_view rest = line.substr(4);
      if (rest.find(' ') == std::string_view::npos) {
        rep_count = std::string(rest);
      } else {
        ++rep_pairs;
      }
    }
  }
  EXPECT_EQ(maps,
            (std::vector<std::string_view>{"6", "aáAÁ", "eéEÉ", "iíIÍ", "oóOÓ", "uúüUÚÜ", "nñNÑ"}));
  EXPECT_GT(rep_pairs, 0u);
  EXPECT_EQ(rep_count, std::to_string(rep_pairs));

  const std::string_view words = es_co_word_text();
  EXPECT_EQ(words.find('\r'), std::string_view::npos);
  const std::vector<std::string_view> word_lines = lines_of(words);
  ASSERT_GT(word_lines.size(), 50000u);
  EXPECT_EQ(word_lines[0], std::to_string(word_lines.size() - 1));
}

TEST(SpellDictionary, RefusesTextsItCannotRead) {
  struct Case {
    const char* what;
    std::string affix, words, error;
  };
  const Case cases[] = {
      {"affix file in another encoding", "SET ISO8859-1\n", "1\ncasa\n", "afijos, línea 1"},
      {"affix file empty", "", "1\ncasa\n", "afijos, línea 1"},
      {"word file without its count line", "SET UTF-8\n", "casa\n", "palabras, línea 1"},
      {"word file empty", "SET UTF-8\n", "", "palabras, línea 1"},
  };
  for (const Case& c : cases) {
    auto loaded = SpellDictionary::load(c.affix, c.words);
    ASSERT_FALSE(loaded.ok()) << c.what;
    EXPECT_NE(loaded.error().message.find(c.error), std::string::npos)
        << c.what << ": " << loaded.error().message;
  }
}

// Threads check side by side on the engines of one dictionary; whichever engine answers,
// the answer is the one of a dictionary with one engine, added words included.
TEST(SpellDictionary, SeveralEnginesAnswerAsOne) {
  const std::string affix = "SET UTF-8\nFLAG UTF-8\nSFX S Y 1\nSFX S 0 s [^s]\n";
  const std::string words = "3\ncasa/S\nperro/S\nBogotá\n";
  auto one = SpellDictionary::load(affix, words, 1);
  auto three = SpellDictionary::load(affix, words, 3);
  ASSERT_TRUE(one.ok() && three.ok());
  std::vector<std::string> asked = {"casa",   "casas", "Casas", "perros", "Bogotá",
                                    "bogotá", "gato",  "gatos", "casass", ""};
  for (int i = 0; i < 300; ++i) {
    const std::string added = "palabra" + std::to_string(i);
    ASSERT_TRUE(one.value()->add(added));
    ASSERT_TRUE(three.value()->add(added));
    asked.push_back(added);
    asked.push_back(added + "x");
  }
  std::vector<std::vector<bool>> answers(8, std::vector<bool>(asked.size()));
  {
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < answers.size(); ++t) {
      threads.emplace_back([&, t] {
        // each thread starts elsewhere, so that new words meet on different engines
        for (std::size_t k = 0; k < asked.size(); ++k) {
          const std::size_t i = (k + t * asked.size() / answers.size()) % asked.size();
          answers[t][i] = three.value()->check(asked[i]);
        }
      });
    }
  }
  for (std::size_t i = 0; i < asked.size(); ++i) {
    const bool expected = one.value()->check(asked[i]);
    for (const std::vector<bool>& thread_answers : answers) {
      EXPECT_EQ(thread_answers[i], expected) << asked[i];
    }
  }
}

// A user's engine is made by whichever check first needs it; threads that ask at once,
// before it exists, each get the answers of a dictionary that holds the words already.
TEST(SpellDictionary, UserWordsFirstAskedByManyThreadsAtOnce) {
  auto base = SpellDictionary::load("SET UTF-8\n", "1\ncasa\n");
  ASSERT_TRUE(base.ok()) << base.error().message;
  const std::vector<std::string> words = {"Kwabena", "kwabena", "perro", "x-rayo"};
  auto whole = base.value()->copy();
  ASSERT_TRUE(whole.ok()) << whole.error().message;
  for (const std::string& word : words) ASSERT_TRUE(whole.value()->add(word));
  const std::vector<std::string> asked = {"Kwabena", "KWABENA", "kwabena", "perro",     "Perro",
                                          "casa",    "gato",    "x-rayo",  "casa-perro"};
  for (int round = 0; round < 20; ++round) {
    const auto user = base.value()->with_words(words);
    ASSERT_TRUE(user.ok()) << user.error().message;
    std::vector<std::vector<bool>> answers(8, std::vector<bool>(asked.size()));
    std::latch go(1);
    {
      std::vector<std::jthread> threads;
      for (std::size_t t = 0; t < answers.size(); ++t) {
        threads.emplace_back([&, t] {
          go.wait();
          for (std::size_t i = 0; i < asked.size(); ++i) {
            answers[t][i] = user.value()->check(asked[(i + t) % asked.size()]);
          }
        });
      }
      go.count_down();
    }
    for (std::size_t t = 0; t < answers.size(); ++t) {
      for (std::size_t i = 0; i < asked.size(); ++i) {
        const std::string& word = asked[(i + t) % asked.size()];
        EXPECT_EQ(answers[t][i], whole.value()->check(word)) << word;
      }
    }
  }
}

TEST(SpellDictionary, CopyKeepsAddedWordsAndIsIndependent) {
  auto loaded = SpellDictionary::load("SET UTF-8\n", "1\ncasa\n");
  ASSERT_TRUE(loaded.ok()) << loaded.error().message;
  SpellDictionary& original = *loaded.value();
  EXPECT_TRUE(original.add("perro"));
  auto copied = original.copy();
  ASSERT_TRUE(copied.ok());
  SpellDictionary& copy = *copied.value();
  EXPECT_TRUE(copy.check("casa"));
  EXPECT_TRUE(copy.check("perro"));
  EXPECT_TRUE(copy.add("gato"));
  EXPECT_TRUE(copy.check("gato"));
  EXPECT_FALSE(original.check("gato"));
}

TEST(DrugLists, NamesSkipHeadersBlanksAndCombinations) {
  const std::string list =
      "# Encabezado\r\n"
      "  losartán \r\n"
      "\r\n"
      "amlodipino y diuréticos\r\n"
      "metformina mas linagliptina\r\n"
      "insulina glargina\r\n"
      "mayonesa\n"  // " y " must be a word of its own
      "vitamina D";
  const std::vector<std::string_view> names = drug_list_names(list);
  EXPECT_EQ(names, (std::vector<std::string_view>{"losartán", "insulina glargina", "mayonesa",
                                                  "vitamina D"}));
}

TEST(DrugLists, SortedByKeyThenNameWithOneNamePerKey) {
  // vitamina D and "bitamina d" share a key: the name first in byte order stays.
  const std::vector<DrugName> got =
      sorted_drug_names({"vitamina D", "quetiapina", "bitamina d", "ácido fusídico", "tramadol"});
  const std::vector<DrugName> want = {
      {"asidofusidiko", "ácido fusídico"},
      {"bitaminad", "bitamina d"},
      {"ketiapina", "quetiapina"},
      {"tramadol", "tramadol"},
  };
  EXPECT_EQ(got, want);
}

// A dictionary of one word keeps these fast; the drug list is what they exercise.
class DrugNameSearch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto built = build_speller_from(
        {"SET UTF-8\n", "1\ncasa\n", "tramadol\ntramedol\nquetiapina\nlamotrigina\n", "", ""});
    ASSERT_TRUE(built.ok());
    speller_ = built.value();
  }
  static void TearDownTestSuite() { speller_.reset(); }
  static std::shared_ptr<const Speller> speller_;
};
std::shared_ptr<const Speller> DrugNameSearch::speller_;

TEST_F(DrugNameSearch, FindsTheClosestNameWithinTheLimit) {
  struct Case {
    std::string key;
    std::size_t limit;
    std::optional<DrugNameMatch> want;
  };
  const Case cases[] = {
      {"ketiapina", 2, DrugNameMatch{0, "quetiapina"}},
      {"ketiapin", 1, DrugNameMatch{1, "quetiapina"}},
      {"ketapin", 1, std::nullopt},  // two edits away, limit one
      // tramadol and tramedol are both one edit away: the first key in byte order wins
      {"tramidol", 1, DrugNameMatch{1, "tramadol"}},
      {"tramedol", 1, DrugNameMatch{0, "tramedol"}},
      {"motrijina", 2, DrugNameMatch{2, "lamotrigina"}},
      {"motrijina", 1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_drug_name(*speller_, c.key, c.limit), c.want) << c.key << " " << c.limit;
  }
}

TEST(EditDistance, CountsEditsAndStopsPastTheLimit) {
  struct Case {
    std::string a, b;
    std::size_t distance;
  };
  const Case cases[] = {
      {"", "", 0},
      {"", "abc", 3},
      {"parasetamol", "parasetamol", 0},
      {"ketiapina", "ketiapin", 1},
      {"motrijina", "lamotrijina", 2},
      {"kitten", "sitting", 3},
      {"asetaminofen", "asetamino", 3},
      {"abcdef", "fedcba", 6},
      {"Cokolate", "kokolate", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(edit_distance(c.a, c.b), c.distance) << c.a << " " << c.b;
    EXPECT_EQ(edit_distance(c.b, c.a), c.distance) << c.b << " " << c.a;
    for (std::size_t limit = 0; limit <= 4; ++limit) {
      EXPECT_EQ(edit_distance_within(c.a, c.b, limit), std::min(c.distance, limit + 1))
          << c.a << " " << c.b << " within " << limit;
    }
  }
}

TEST(DrugKeyLimit, GrowsWithTheKeyLength) {
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 0}, {5, 0},  {6, 1},  {8, 1},
                                                       {9, 2}, {12, 2}, {13, 3}, {40, 3}};
  for (auto [chars, limit] : cases) EXPECT_EQ(drug_key_limit(chars), limit) << chars;
}

TEST_F(SpellerTest, KnownWords) {
  struct Case {
    std::string word;
    bool known;
  };
  const Case cases[] = {
      {"casa", true},
      {"Casa", true},
      {"CASA", true},
      {"también", true},
      {"tambien", false},
      {"b12", true},  // any ASCII digit makes a word known
      {"3mg", true},
      {"xkq7", true},
      {"xkqw", false},
      // the drug lists and the dual-accent words are in the dictionary
      {"losartán", true},
      {"lamotrigina", true},
      {"fusídico", true},
      {"glargina", true},
      {"medula", true},
      {"hipocondriaco", true},
      // combination lines add no words
      {"linagliptina", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_known_word(speller(), c.word), c.known) << c.word;
}

TEST_F(SpellerTest, UserWordsFromEntriesAndTemplates) {
  const std::vector<UserEntry> entries = {{"", "Drq. Ximénez Kwabena"},
                                          {"el doctor", "Dr. Okonkwoz"}};
  const std::vector<Template> templates = {{"control nkrumahx", "control: Kwame-Nkrumahx 5"}};
  const std::vector<std::string> added = {"Drq.",    "drq.",    "Ximénez",  "ximénez",
                                          "Kwabena", "kwabena", "Okonkwoz", "okonkwoz",
                                          "Kwame",   "kwame",   "Nkrumahx", "nkrumahx"};

  const auto& base = fixture_speller();
  for (const std::string& word : added) {
    ASSERT_FALSE(base->dictionary().check(word)) << word << " should be unknown to the base";
  }
  base->correction_cache().insert("tambien", std::string("también"));

  const auto user = speller_with_user_words(base, entries, templates);
  ASSERT_NE(user, base);
  for (const std::string& word : added) EXPECT_TRUE(user->dictionary().check(word)) << word;
  EXPECT_TRUE(is_known_word(*user, "casa"));
  EXPECT_TRUE(is_known_word(*user, "lamotrigina"));
  EXPECT_EQ(user->drug_names(), base->drug_names());
  // the copy starts with its own empty cache and leaves the base untouched
  EXPECT_EQ(user->correction_cache().size(), 0u);
  EXPECT_EQ(base->correction_cache().size(), 1u);
  for (const std::string& word : added) EXPECT_FALSE(base->dictionary().check(word)) << word;
}

// The user's words live in an engine of their own beside the shared one; together they
// must answer as one engine that holds every word, which is how a private copy answers.
TEST_F(SpellerTest, UserWordsAnswerAsOneEngineHoldingThemAll) {
  const std::vector<std::string> words = {"mg/kwx", "Kwabenax", "kwabenax", "pápayero", "papáyero",
                                          "ÑUKOZ",  "x-Rayoz",  "Ÿolandax", "drq."};
  const auto user = fixture_speller()->dictionary().with_words(words);
  ASSERT_TRUE(user.ok()) << user.error().message;
  auto whole = fixture_speller()->dictionary().copy();
  ASSERT_TRUE(whole.ok()) << whole.error().message;
  for (const std::string& word : words) ASSERT_TRUE(whole.value()->add(word)) << word;
  // A word added before the first check, while the user's engine is not made yet.
  ASSERT_TRUE(user.value()->add("Zembrax"));
  ASSERT_TRUE(whole.value()->add("Zembrax"));

  for (const char* probe :
       {"Kwabenax",  "KWABENAX",      "kwabenax.",      "kWabenax",
        "mg/kwx",    "MG/KWX",        "pápayero",       "Pápayero",
        "ñukoz",     "Ñukoz",         "ÑUKOZ",          "x-Rayoz",
        "X-RAYOZ",   "casa-kwabenax", "Kwabenax-casa",  "kwabenax-mg/kwx-casas",
        "-kwabenax", "kwabenax-",     "casa--kwabenax", "casas",
        "Casas",     "kwabena",       "papayero",       "a-b-c-d-e-f-g-h-i-j-kwabenax",
        " kwabenax", "kwabenax..",    "KWABENAX.",      "Kwabenax's",
        "ñukoz..",   "ŸOLANDAX",      "ÿolandax",       "Ÿolandax",
        "drq",       "Drq",           "DRQ.",           "drq..",
        "zembrax",   "ZEMBRAX",       "Zembrax",        "..."}) {
    EXPECT_EQ(user.value()->check(probe), whole.value()->check(probe)) << probe;
  }
  for (const char* probe : {"papayero", "kwabenas", "casa"}) {
    EXPECT_EQ(user.value()->suggest(probe), whole.value()->suggest(probe)) << probe;
  }
}

// A cached answer of none, as lookup reports it.
const std::optional<std::optional<std::string>> kCachedNone{std::in_place, std::nullopt};

// The user's small engine is loaded from memory: a missing temporary folder changes nothing.
TEST_F(SpellerTest, UserWordsNeedNoTemporaryFolder) {
  const char* saved = std::getenv("TMPDIR");
  const std::string previous = saved ? saved : "";
  ::setenv("TMPDIR", "/nonexistent/norquill-test", 1);
  const auto user = speller_with_user_words(fixture_speller(), {{"", "Kwabena"}}, {});
  // The engine is made when a check first needs it.
  EXPECT_NE(user, fixture_speller());
  EXPECT_TRUE(is_known_word(*user, "Kwabena"));
  EXPECT_TRUE(is_known_word(*user, "casa"));
  if (saved) {
    ::setenv("TMPDIR", previous.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

TEST(CorrectionCache, AnswersStoresNoneAndEmptiesWhenFull) {
  CorrectionCache cache;
  EXPECT_EQ(cache.lookup("tambien"), std::nullopt);
  cache.insert("tambien", std::string("también"));
  cache.insert("xkqw", std::nullopt);
  EXPECT_EQ(cache.lookup("tambien"), std::optional<std::optional<std::string>>("también"));
  // a cached none is an answer, not a miss
  EXPECT_EQ(cache.lookup("xkqw"), kCachedNone);
  cache.insert("tambien", std::nullopt);
  EXPECT_EQ(cache.lookup("tambien"), kCachedNone);

  cache.clear();
  for (std::size_t i = 0; cache.size() < CorrectionCache::kCapacity; ++i) {
    cache.insert("w" + std::to_string(i), std::nullopt);
  }
  cache.insert("w0", std::string("otra"));  // even replacing an entry empties a full map
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.lookup("w1"), std::nullopt);
  EXPECT_EQ(cache.lookup("w0"), std::optional<std::optional<std::string>>("otra"));
}

}  // namespace
}  // namespace talmora::text
