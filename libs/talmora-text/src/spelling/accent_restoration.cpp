#include "talmora/text/spelling/accent_restoration.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <span>
#include <vector>

#include "../pipeline/word_case.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/text/spelling/strip_accents.hpp"

namespace talmora::text {

namespace {

bool is_upper_case(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}
bool is_lower_case(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE);
}

bool is_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || base::is_alphabetic(c);
}

// A to z, or an alphabetic character that is not upper case.
bool counts_as_lower_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (base::is_alphabetic(c) && !is_upper_case(c));
}

bool is_vowel(char32_t c) {
  return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

char32_t accented_vowel(char32_t c) {
  switch (c) {
    case 'a':
      return U'á';
    case 'e':
      return U'é';
    case 'i':
      return U'í';
    case 'o':
      return U'ó';
    case 'u':
      return U'ú';
    default:
      return c;
  }
}

std::size_t count_accented_vowels(std::u32string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char32_t c) {
    return c == U'á' || c == U'é' || c == U'í' || c == U'ó' || c == U'ú';
  }));
}

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The dictated word with the form's characters, keeping its capitals.
std::string with_dictated_case(std::u32string_view dictated, std::u32string_view form) {
  std::u32string out;
  const std::size_t n = std::min(dictated.size(), form.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (is_upper_case(dictated[i])) {
      out.push_back(base::to_upper(std::u32string(1, form[i])).front());
    } else {
      out.push_back(form[i]);
    }
  }
  return base::to_utf8(out);
}

std::optional<std::string> word_with_accents(const Speller& speller, const std::string& word) {
  const std::u32string chars = base::to_u32(word);
  if (!std::any_of(chars.begin(), chars.end(), counts_as_lower_letter)) return std::nullopt;
  if (chars.size() < 4) return std::nullopt;
  if (!std::all_of(chars.begin(), chars.end(), is_letter)) return std::nullopt;
  if (chars.size() > speller.longest_known_word()) return std::nullopt;
  if (is_known_word(speller, word)) return std::nullopt;
  std::optional<std::string> form = accented_form(speller, lower_word(word));
  if (!form) return std::nullopt;
  return with_dictated_case(chars, base::to_u32(*form));
}

// The one accented spelling of a word after a context word, if exactly one exists.
std::optional<std::string> context_accent(const Speller& speller, const std::string& word) {
  const std::u32string chars = base::to_u32(word);
  if (chars.size() < 2 || chars.size() > speller.longest_known_word()) return std::nullopt;
  for (std::size_t i = 1; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    const bool lower =
        (c >= 'a' && c <= 'z') || (c >= 0x80 && is_lower_case(c) && base::is_alphabetic(c));
    if (!lower) return std::nullopt;
  }
  if (strip_accents(word) != word) return std::nullopt;
  const std::string lowered = lower_word(word);
  if (contains(DUAL_ACCENT_WORDS, lowered)) return std::nullopt;

  const char32_t first = chars.front();
  const bool capital = (first >= 'A' && first <= 'Z') || (first >= 0xC0 && is_upper_case(first));
  const std::u32string lower = base::to_u32(lowered);
  // Asked only where it matters: an i or u before a vowel ("continuo" keeps its diphthong).
  std::optional<bool> known;
  auto is_known = [&] {
    if (!known) known = speller.dictionary().check(lowered);
    return *known;
  };

  std::optional<std::u32string> candidate;
  for (std::size_t p = 0; p + 1 < lower.size(); ++p) {
    std::size_t groups = 0;
    for (std::size_t k = p + 1; k < lower.size(); ++k) {
      if (is_vowel(lower[k]) && (k == p + 1 || !is_vowel(lower[k - 1]))) ++groups;
    }
    if (groups < 2) continue;
    if (!is_vowel(lower[p])) continue;
    if ((lower[p] == 'i' || lower[p] == 'u') && is_vowel(lower[p + 1]) && is_known()) continue;
    std::u32string accented = lower;
    accented[p] = accented_vowel(lower[p]);
    if (!speller.dictionary().check(base::to_utf8(accented))) continue;
    if (candidate) return std::nullopt;  // two accented forms: the context cannot choose
    candidate = std::move(accented);
  }
  if (!candidate) return std::nullopt;
  std::string result = base::to_utf8(*candidate);
  if (capital) result = capitalize_first(result);
  return result;
}

// The word with one more acute accent on one of its plain vowels (and, after g and before
// e or i, with or without a diaeresis on the u) that the dictionary accepts in lower case
// or with a capital initial. A suggestion that differs from the word only in accents, has
// as many characters and more accents is one of these: Spanish words carry one acute
// accent at most.
std::vector<std::u32string> accepted_accent_variants(const Speller& speller,
                                                     const std::u32string& word) {
  std::vector<std::size_t> diaeresis;
  for (std::size_t i = 1; i + 1 < word.size(); ++i) {
    if (word[i] == 'u' && word[i - 1] == 'g' && (word[i + 1] == 'e' || word[i + 1] == 'i')) {
      diaeresis.push_back(i);
    }
  }
  if (diaeresis.size() > 4) return {};  // not a Spanish word
  std::vector<std::u32string> accepted;
  for (std::size_t mask = 0; mask < (std::size_t{1} << diaeresis.size()); ++mask) {
    std::u32string stem = word;
    for (std::size_t k = 0; k < diaeresis.size(); ++k) {
      if (mask & (std::size_t{1} << k)) stem[diaeresis[k]] = U'ü';
    }
    for (std::size_t p = 0; p < stem.size(); ++p) {
      if (!is_vowel(stem[p])) continue;
      std::u32string variant = stem;
      variant[p] = accented_vowel(stem[p]);
      const std::string text = base::to_utf8(variant);
      if (speller.dictionary().check(text) || speller.dictionary().check(capitalize_first(text))) {
        accepted.push_back(std::move(variant));
      }
    }
  }
  return accepted;
}

// The engine's first suggestion that differs from the word only in accents, has as many
// characters and more accented vowels, in lower case.
std::optional<std::string> first_accented_suggestion(const Speller& speller,
                                                     std::string_view word_text,
                                                     const std::u32string& word) {
  const std::string folded = strip_accents(word_text);
  const std::size_t accents = count_accented_vowels(word);
  for (const std::string& suggestion : speller.dictionary().suggest(word_text)) {
    std::string lower = lower_word(suggestion);
    const std::u32string chars = base::to_u32(lower);
    if (chars.size() == word.size() && count_accented_vowels(chars) > accents &&
        strip_accents(lower) == folded) {
      return lower;
    }
  }
  return std::nullopt;
}

CorrectionCache::Answer search_accented_form(const Speller& speller, std::string_view lowered,
                                             const std::u32string& word) {
  std::vector<std::u32string> variants = accepted_accent_variants(speller, word);
  if (variants.size() == 1) return {base::to_utf8(variants.front()), false};
  if (variants.size() > 1) return {first_accented_suggestion(speller, lowered, word), true};
  return {std::nullopt, false};
}

CorrectionCache::Answer remembered_accented_form(const Speller& speller, std::string_view lowered,
                                                 const std::u32string& word) {
  const CorrectionCache& cache = speller.correction_cache();
  if (auto cached = cache.find(lowered)) return std::move(*cached);
  // Where the user's words spell no accented form of the word, the answer of the speller
  // whose engine this one shares holds too, and is remembered there for every user;
  // unless suggestions chose it, since they draw on the user's words as well.
  if (const Speller* shared = speller.accents_shared_for(lowered)) {
    CorrectionCache::Answer answer = remembered_accented_form(*shared, lowered, word);
    if (!answer.by_suggestion) return answer;
  }
  CorrectionCache::Answer answer = search_accented_form(speller, lowered, word);
  cache.insert(lowered, answer.form, answer.by_suggestion);
  return answer;
}

bool is_opening_mark(const Token& t) {
  return t.is_punct() && (t.text == "\"" || t.text == "(" || t.text == "¡" || t.text == "«" ||
                          t.text == "¿" || t.text == "“");
}

// Whether a word placed after `out` starts a sentence, as rendering capitalises it.
bool starts_sentence(std::span<const Token> out) {
  auto it = out.rbegin();
  while (it != out.rend() && is_opening_mark(*it)) ++it;
  if (it == out.rend() || it->is_break()) return true;
  if (it->is_punct()) return it->text == "." || it->text == "?" || it->text == "!";
  if (it->kind == TokenKind::Literal) {
    return it->text.ends_with('.') || it->text.ends_with('?') || it->text.ends_with('!') ||
           it->text.ends_with('\n');
  }
  return false;
}

// A word with a capital inside a sentence is a name (Mason, Ramírez): its spelling is the
// speaker's, whatever the dictionary says.
bool is_name_inside_sentence(const Token& token, std::span<const Token> out) {
  if (token.text.empty()) return false;
  const auto lead = static_cast<unsigned char>(token.text.front());
  const bool capital = lead < 0x80 ? lead >= 'A' && lead <= 'Z'
                                   : is_upper_case(base::to_u32(token.text.substr(0, 4)).front());
  return capital && !starts_sentence(out);
}

}  // namespace

std::optional<std::string> accented_form(const Speller& speller, std::string_view lowered) {
  const std::u32string word = base::to_u32(lowered);
  // No accented form of a word longer than every known one can be known: nothing to
  // search, and nothing worth remembering.
  if (word.size() > speller.longest_known_word()) return std::nullopt;
  return remembered_accented_form(speller, lowered, word).form;
}

// Each token is decided on the ones before it as already restored.
Tokens restore_word_accents(const Speller& speller, Tokens tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    if (!token.is_word() || is_name_inside_sentence(token, std::span(tokens).first(i))) continue;
    if (auto accented = word_with_accents(speller, token.text)) {
      tokens[i] = Token::word(std::move(*accented));
    }
  }
  return tokens;
}

Tokens restore_context_accents(const Speller& speller, Tokens tokens) {
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const Token& before = tokens[i - 1];
    if (!tokens[i].is_word() || !before.is_word() ||
        !contains(ACCENT_CONTEXT_WORDS, lower_word(before.text))) {
      continue;
    }
    if (auto accented = context_accent(speller, tokens[i].text)) {
      tokens[i] = Token::word(std::move(*accented));
    }
  }
  return tokens;
}

}  // namespace talmora::text
