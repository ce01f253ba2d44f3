#include "talmora/text/terms/finding_form.hpp"

#include <algorithm>
#include <bitset>
#include <string>
#include <vector>

#include "../pipeline/list_words.hpp"
#include "talmora/text/terms/term_key.hpp"
#include "talmora/text/terms/term_lists.hpp"

namespace talmora::embedded {
std::string_view list_terminaciones_de_hallazgo();
}  // namespace talmora::embedded

namespace talmora::text {

namespace {

// Letters a word must keep before its ending: "dosis" and "coma" are too short to be named
// by it.
constexpr std::size_t kMinStem = 3;

struct Endings {
  std::vector<std::string> folded;
  std::bitset<256> last_bytes;  // a quick no for most words
};

const Endings& endings() {
  static const Endings all = [] {
    Endings e;
    for (const std::string_view line : list_lines(embedded::list_terminaciones_de_hallazgo())) {
      e.folded.push_back(fold_word(line));
      e.last_bytes.set(static_cast<unsigned char>(e.folded.back().back()));
    }
    return e;
  }();
  return all;
}

const ListWords& dictionary_words() {
  static const ListWords words(finding_form_words().text);
  return words;
}

}  // namespace

bool is_finding_by_form(const ReviewWord& word) {
  const std::string& folded = word.folded;
  const Endings& e = endings();
  if (folded.size() <= kMinStem || !e.last_bytes[static_cast<unsigned char>(folded.back())]) {
    return false;
  }
  const char before_last = folded[folded.size() - 2];
  const bool ends_so = std::any_of(e.folded.begin(), e.folded.end(), [&](const std::string& end) {
    return end[end.size() - 2] == before_last && folded.size() >= end.size() + kMinStem &&
           folded.ends_with(end);
  });
  return ends_so &&
         std::all_of(folded.begin(), folded.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
         !dictionary_words().contains(folded);
}

}  // namespace talmora::text
