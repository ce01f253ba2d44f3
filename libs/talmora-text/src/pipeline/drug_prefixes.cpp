#include "talmora/text/pipeline/drug_prefixes.hpp"

#include <array>
#include <string>

#include "list_words.hpp"
#include "medicine_words.hpp"
#include "talmora/text/terms/term_lists.hpp"
#include "word_case.hpp"

namespace talmora::embedded {
std::string_view list_prefijos_farmacos();
}  // namespace talmora::embedded

namespace talmora::text {

namespace {

struct Prefixes {
  ListWords words{embedded::list_prefijos_farmacos()};
  std::array<bool, 256> starts{};  // the first bytes of the prefixes, in either case

  Prefixes() {
    for (std::string_view line : list_lines(embedded::list_prefijos_farmacos())) {
      const auto first = static_cast<unsigned char>(line.front());
      starts[first] = true;
      if (first >= 'a' && first <= 'z') starts[first - 'a' + 'A'] = true;
    }
  }
  // Most words are turned away by their length or first byte.
  bool may_start(const std::string& word) const {
    return !word.empty() && word.size() <= words.longest() &&
           starts[static_cast<unsigned char>(word.front())];
  }
};

}  // namespace

Tokens join_drug_prefixes(Tokens tokens) {
  static const Prefixes prefixes;
  Tokens out;
  out.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i + 1 < tokens.size() && tokens[i].is_word() && tokens[i + 1].is_word() &&
        prefixes.may_start(tokens[i].text)) {
      const std::string prefix = lower_word(tokens[i].text);
      if (prefixes.words.contains(prefix)) {
        std::string joined = prefix + lower_word(tokens[i + 1].text);
        if (medicine_words().contains(joined)) {
          out.push_back(Token::word(std::move(joined)));
          ++i;
          continue;
        }
      }
    }
    out.push_back(std::move(tokens[i]));
  }
  return out;
}

}  // namespace talmora::text
