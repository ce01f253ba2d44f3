/*
 * Joins a listed prefix with the word after it, in lower case, when the two together spell a word
 * of the medicine list. That last check keeps ordinary word pairs apart. The callback gives
 * join_runs the joined word and i + 2, the index after both.
 */
#include "talmora/text/pipeline/drug_prefixes.hpp"

#include <optional>
#include <string>
#include <utility>

#include "join_runs.hpp"
#include "list_words.hpp"
#include "medicine_words.hpp"
#include "word_case.hpp"

namespace talmora::embedded {
std::string_view list_prefijos_farmacos();
}  // namespace talmora::embedded

namespace talmora::text {

Tokens join_drug_prefixes(Tokens tokens) {
  static const ListWords prefixes(embedded::list_prefijos_farmacos());
  return join_runs(std::move(tokens), [](const Tokens& in, std::size_t i, const Token*) {
    std::optional<std::pair<std::string, std::size_t>> run;
    if (i + 1 >= in.size() || !in[i].is_word() || !in[i + 1].is_word() ||
        !prefixes.may_hold(in[i].text)) {
      return run;
    }
    // may_hold has already turned away some words, which spares them this lower-case copy.
    const std::string prefix = lower_word(in[i].text);
    if (!prefixes.contains(prefix)) return run;
    std::string joined = prefix + lower_word(in[i + 1].text);
    if (medicine_words().contains(joined)) run.emplace(std::move(joined), i + 2);
    return run;
  });
}

}  // namespace talmora::text
