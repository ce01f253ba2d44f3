#include "talmora/text/pipeline/accents_by_context.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>

#include "list_words.hpp"
#include "talmora/text/spelling/strip_accents.hpp"
#include "talmora/text/terms/term_lists.hpp"
#include "word_case.hpp"

namespace talmora::embedded {
std::string_view list_acentos_por_contexto();
std::string_view list_sujetos_de_narracion();
}  // namespace talmora::embedded

namespace talmora::text {
namespace {

constexpr std::string_view kPrepositions[] = {
    "a",     "ante",  "bajo", "con", "contra", "de",    "del", "desde", "en",  "entre",
    "hacia", "hasta", "para", "por", "según",  "segun", "sin", "sobre", "tras"};
constexpr std::string_view kPronouns[] = {"le", "les", "lo", "me", "nos", "te"};
// Words that may stand between the subject and the verb: "el médico tratante no le solicitó".
constexpr std::string_view kBetweenSubjectAndPronoun[] = {"no", "ya", "también", "tambien",
                                                          "tratante"};

template <std::size_t N>
bool listed(std::string_view word, const std::string_view (&list)[N]) {
  for (std::string_view w : list) {
    if (w == word) return true;
  }
  return false;
}

const ListWords& forms() {
  static const ListWords list(context_accent_list_text());
  return list;
}

bool is_subject_noun(std::string_view lower) {
  static const std::unordered_set<std::string> nouns = [] {
    std::unordered_set<std::string> set;
    for (std::string_view line : list_lines(narration_subject_list_text())) {
      set.insert(strip_accents(lower_word(line)));
    }
    return set;
  }();
  return nouns.contains(strip_accents(lower));
}

// The lower-case text of the word at i, or "" for any other token or position.
std::string word_at(const Tokens& tokens, std::size_t i) {
  return i < tokens.size() && tokens[i].is_word() ? lower_word(tokens[i].text) : std::string();
}

// Whether the word at `at`, a pronoun or the verb itself, follows its sentence's subject:
// a listed noun with its article ("la parte demandante" too) that no preposition precedes,
// maybe followed by "no" or the like: "el médico no le", "el demandado contestó". "lo"
// after a masculine subject may take up a fronted object ("el examen lo solicito").
bool follows_subject(const Tokens& tokens, std::size_t at, bool lo) {
  std::size_t k = at;
  for (int skipped = 0;
       k > 0 && skipped < 2 && listed(word_at(tokens, k - 1), kBetweenSubjectAndPronoun);
       ++skipped) {
    --k;
  }
  if (k < 2 || !is_subject_noun(word_at(tokens, k - 1))) return false;
  std::size_t article = k - 2;
  if (article > 0 && word_at(tokens, article) == "parte") --article;
  const std::string written = word_at(tokens, article);
  if (!(written == "la" || (written == "el" && !lo))) return false;
  return article == 0 || !listed(word_at(tokens, article - 1), kPrepositions);
}

// Whether a masculine noun with its article stands before i: "el dolor". Feminine nouns
// that begin with a stressed a take "el" too ("el agua"), so no noun that begins with an a
// or an h counts.
bool follows_masculine_noun(const Tokens& tokens, std::size_t i) {
  if (i < 2 || word_at(tokens, i - 2) != "el") return false;
  const std::string noun = strip_accents(word_at(tokens, i - 1));
  return !noun.empty() && noun.front() != 'a' && noun.front() != 'h';
}

// Whether the words before the form at i leave it one reading: a verb after "se" or
// another pronoun, or a present one after a masculine noun, which the adjective could not
// follow ("el dolor continúa"); a past one only after "se", "se le" or a subject ("el
// médico le solicitó", "el médico solicitó").
bool context_is_certain(const Tokens& tokens, std::size_t i, bool past) {
  if (i == 0) return false;
  const std::string before = word_at(tokens, i - 1);
  if (before == "se") return true;
  const bool pronoun = listed(before, kPronouns);
  if (!past) return pronoun || follows_masculine_noun(tokens, i);
  if (!pronoun) return follows_subject(tokens, i, false);
  if ((before == "le" || before == "les") && word_at(tokens, i - 2) == "se") return true;
  return follows_subject(tokens, i - 1, before == "lo");
}

}  // namespace

std::string_view context_accent_list_text() {
  return embedded::list_acentos_por_contexto();
}

std::string_view narration_subject_list_text() {
  return embedded::list_sujetos_de_narracion();
}

Tokens accent_by_context(Tokens tokens) {
  const ListWords& list = forms();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    Token& token = tokens[i];
    if (!token.is_word()) continue;
    const std::optional<std::string_view> found = list.find(token.text);
    if (!found || found->empty()) continue;
    // Only a word in lower case, or with a capital initial, is a form as dictated.
    const bool capital = token.text.front() >= 'A' && token.text.front() <= 'Z';
    if (std::any_of(token.text.begin() + 1, token.text.end(),
                    [](char c) { return c >= 'A' && c <= 'Z'; })) {
      continue;
    }
    std::string_view written = *found;
    const std::size_t tab = written.find('\t');
    const bool always = tab != std::string_view::npos;
    written = written.substr(0, tab);
    if (!always && !context_is_certain(tokens, i, written.ends_with("ó"))) continue;
    token.text = capital ? capitalize_first(written) : std::string(written);
  }
  return tokens;
}

}  // namespace talmora::text
