#include "talmora/text/terms/look_alikes.hpp"

#include <algorithm>
#include <optional>

#include "talmora/base/unicode.hpp"
#include "talmora/text/spelling/phonetic_key.hpp"
#include "talmora/text/terms/term_key.hpp"

namespace talmora::text {

namespace {

constexpr std::size_t kMinNameChars = 5;
constexpr std::size_t kMaxLengthDifference = 4;
constexpr float kThreshold = 0.6F;
// Names that share their first three letters pass at this lower threshold; a shared
// prefix with little else alike (desbridamiento, desfibrilación) does not.
constexpr float kPrefixThreshold = 0.55F;
constexpr std::size_t kSharedStartChars = 3;
constexpr float kPrefixBonus = 0.1F;
constexpr std::size_t kMaxNames = 3;

struct LookAlike {
  float score;
  std::string_view name;
  std::uint32_t substance;
};

float score_of(std::size_t distance, std::size_t longer) {
  return 1.0F - static_cast<float>(distance) / static_cast<float>(longer);
}

// The largest distance whose score still reaches the threshold (the score falls as the
// distance grows), computed with the same float arithmetic as the score itself.
std::size_t distance_limit(std::size_t longer, float threshold) {
  std::size_t limit = longer;
  while (limit > 0 && score_of(limit, longer) < threshold) --limit;
  return limit;
}

// The Levenshtein distance, one row of the classic table at a time; limit + 1 as soon as
// a whole row exceeds the limit, since the distance can only grow from there. The
// phonetic keys are ASCII, so they are compared byte by byte without decoding.
template <typename Char>
std::size_t bounded_levenshtein(std::basic_string_view<Char> a, std::basic_string_view<Char> b,
                                std::size_t limit, std::vector<std::size_t>& row) {
  row.resize(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    std::size_t row_min = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
      row_min = std::min(row_min, row[j]);
    }
    if (row_min > limit) return limit + 1;
  }
  return std::min(row[b.size()], limit + 1);
}

std::size_t longer_length(std::size_t a, std::size_t b) {
  return std::max<std::size_t>({a, b, 1});
}

// The similarity of a and b when it reaches the threshold; nothing otherwise.
template <typename Char>
std::optional<float> similarity_at_least(std::basic_string_view<Char> a,
                                         std::basic_string_view<Char> b, float threshold,
                                         std::vector<std::size_t>& row) {
  const std::size_t longer = longer_length(a.size(), b.size());
  const std::size_t limit = distance_limit(longer, threshold);
  const std::size_t distance = bounded_levenshtein(a, b, limit, row);
  if (distance > limit) return std::nullopt;
  return score_of(distance, longer);
}

std::size_t length_difference(std::size_t a, std::size_t b) {
  return a > b ? a - b : b - a;
}

// The searched name, worked out once per search.
struct SearchedName {
  std::u32string folded;
  std::string phonetic;
  std::size_t words = 1;
};

// The score of an entry against the name, or nothing when it does not pass. Only a score
// that reaches the threshold matters, so each distance stops as soon as it is too large;
// the larger of the two similarities is exact whenever one passes.
std::optional<float> look_alike_score(const LookAlikeName& entry, const SearchedName& name,
                                      std::vector<std::size_t>& row) {
  const bool same_start =
      entry.folded_chars.size() >= kSharedStartChars &&
      entry.folded_chars.starts_with(std::u32string_view(name.folded).substr(0, kSharedStartChars));
  const float threshold = same_start ? kPrefixThreshold : kThreshold;
  const auto by_spelling =
      similarity_at_least<char32_t>(entry.folded_chars, name.folded, threshold, row);
  const auto by_sound = similarity_at_least<char>(entry.phonetic, name.phonetic, threshold, row);
  if (!by_spelling && !by_sound) return std::nullopt;
  const float best = std::max(by_spelling.value_or(0.0F), by_sound.value_or(0.0F));
  return same_start ? best + kPrefixBonus : best;
}

std::size_t word_count(std::u32string_view folded) {
  return 1 + static_cast<std::size_t>(std::count(folded.begin(), folded.end(), U' '));
}

// Names that are really confused (tramadol and trazodona, hidralazina and hidroxizina)
// begin alike and have as many words; names that only rhyme (vitamina D and ketamina,
// retiro de puntos and reticulocitos) mislead the reader.
bool may_look_alike(std::u32string_view entry, const SearchedName& name) {
  return !entry.empty() && entry.front() == name.folded.front() && word_count(entry) == name.words;
}

// Two spellings of one name that differ only in the final vowel (metotrexato, metotrexate)
// name one substance even where the lists do not join them.
bool other_final_vowel(std::u32string_view a, std::u32string_view b) {
  const auto stem = [](std::u32string_view name) {
    if (!name.empty() && (name.back() == U'a' || name.back() == U'e' || name.back() == U'o')) {
      name.remove_suffix(1);
    }
    return name;
  };
  return stem(a) == stem(b);
}

bool in_scope(const LookAlikeName& entry, const LookAlikeScope& scope) {
  return (scope.substance == 0 || entry.substance != scope.substance) &&
         (!scope.kind || entry.kind == *scope.kind);
}

// Every entry that passes, best first, equal scores in byte order of their names. The
// length, first-letter and scope filters come before any distance is computed.
std::vector<LookAlike> collect_look_alikes(const std::vector<LookAlikeName>& names,
                                           const SearchedName& name, const LookAlikeScope& scope) {
  std::vector<LookAlike> found;
  std::vector<std::size_t> row;
  for (const LookAlikeName& entry : names) {
    if (entry.folded_chars == name.folded || !in_scope(entry, scope) ||
        other_final_vowel(entry.folded_chars, name.folded) ||
        length_difference(entry.folded_chars.size(), name.folded.size()) > kMaxLengthDifference ||
        !may_look_alike(entry.folded_chars, name)) {
      continue;
    }
    if (const auto score = look_alike_score(entry, name, row)) {
      found.push_back({*score, entry.written, entry.substance});
    }
  }
  std::sort(found.begin(), found.end(), [](const LookAlike& a, const LookAlike& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.name < b.name;
  });
  return found;
}

}  // namespace

float edit_similarity(std::u32string_view a, std::u32string_view b) {
  std::vector<std::size_t> row;
  const std::size_t longer = longer_length(a.size(), b.size());
  return score_of(bounded_levenshtein(a, b, longer, row), longer);
}

std::vector<std::string> find_similar_terms(std::string_view written,
                                            const std::vector<LookAlikeName>& names,
                                            const TermKeyMap<std::vector<std::string>>& confusables,
                                            const LookAlikeScope& scope) {
  const std::string folded_text = fold_word(written);
  SearchedName name{base::to_u32(folded_text), {}};
  if (name.folded.size() < kMinNameChars) return {};
  name.phonetic = phonetic_key(written);
  name.words = word_count(name.folded);
  const std::vector<LookAlike> found = collect_look_alikes(names, name, scope);

  std::vector<std::string> result;
  if (const auto listed = confusables.find(folded_text); listed != confusables.end()) {
    result = listed->second;
  }
  // One name of each substance: nimodipino, not nimodipina beside it.
  std::vector<std::string> result_folded;
  std::vector<std::uint32_t> substances;
  const auto substance_of_name = [&scope](const std::string& folded) -> std::uint32_t {
    if (scope.substances == nullptr) return 0;
    const auto found_name = scope.substances->find(folded);
    return found_name == scope.substances->end() ? 0 : found_name->second;
  };
  for (const auto& listed_name : result) {
    result_folded.push_back(fold_word(listed_name));
    substances.push_back(substance_of_name(result_folded.back()));
  }
  for (const LookAlike& candidate : found) {
    if (result.size() >= kMaxNames) break;
    std::string candidate_folded = fold_word(candidate.name);
    if (std::find(result_folded.begin(), result_folded.end(), candidate_folded) !=
            result_folded.end() ||
        (candidate.substance != 0 && std::find(substances.begin(), substances.end(),
                                               candidate.substance) != substances.end())) {
      continue;
    }
    result.emplace_back(candidate.name);
    result_folded.push_back(std::move(candidate_folded));
    substances.push_back(candidate.substance);
  }
  return result;
}

}  // namespace talmora::text
