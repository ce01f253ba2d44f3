#include "talmora/text/terms/sample_adjectives.hpp"

#include <array>
#include <utility>

#include "talmora/text/terms/term_key.hpp"
#include "talmora/text/terms/whole_term.hpp"

namespace talmora::text {

namespace {

struct SampleAdjective {
  std::string_view adjective;  // folded, without its gender and number ending
  std::string_view sample;
};

// The samples of lists/muestras.txt that a test's name also says by an adjective.
constexpr std::array kSampleAdjectives{SampleAdjective{"urinari", "orina"},
                                       SampleAdjective{"seric", "suero"},
                                       SampleAdjective{"plasmatic", "plasma"}};

// Words before the adjective that a listed test name may hold (glucosa 6 fosfato
// deshidrogenasa).
constexpr std::size_t kMaxTestWords = 4;

}  // namespace

std::string_view sample_of_adjective(std::string_view folded) {
  if (folded.ends_with('s')) folded.remove_suffix(1);
  if (folded.size() < 6 || !(folded.ends_with('o') || folded.ends_with('a'))) return {};
  folded.remove_suffix(1);
  for (const SampleAdjective& entry : kSampleAdjectives) {
    if (folded == entry.adjective) return entry.sample;
  }
  return {};
}

void add_exams_by_sample_adjective(const TermIndex& index, const ReviewText& text,
                                   std::vector<TermCandidate>& candidates) {
  for (std::size_t w = 1; w < text.size(); ++w) {
    // most words are turned away by their first letter
    const std::string& word = text.folded(w);
    if (word.size() < 6 || (word[0] != 'u' && word[0] != 's' && word[0] != 'p') ||
        !text.adjacent(w)) {
      continue;
    }
    const std::string_view sample = sample_of_adjective(word);
    if (sample.empty()) continue;
    std::size_t first = w;
    for (std::size_t n = 1; n <= kMaxTestWords && n <= w; ++n) {
      if (n > 1 && !text.adjacent(w - n + 1)) break;
      TermKey key;
      for (std::size_t k = w - n; k < w; ++k) key.push_word(text.folded(k));
      key.push_word("en");
      key.push_word(sample);
      const TermKind* kind = index.terms.find(key.encoded());
      if (kind != nullptr && *kind == TermKind::kExamen) first = w - n;
    }
    // the adjective and the time the sample is collected over are its qualifiers
    if (first < w) join_as_term(index, text, candidates, first, w, TermKind::kExamen);
  }
}

}  // namespace talmora::text
