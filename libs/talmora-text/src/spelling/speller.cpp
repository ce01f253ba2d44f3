/*
 * Builds spellers, which pair a spelling dictionary with an index of drug names, and forwards
 * their text operations to free functions that take the speller as an argument. A build loads the
 * affix and word texts, then adds accent variants, the words of drug names and clinical words, and
 * finally hands the dictionary over to an immutable shared speller. A user's own words go into a
 * second speller stacked on the first, which shares its drug name index and keeps it alive.
 */
#include "talmora/text/spelling/speller.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "../pipeline/word_case.hpp"
#include "talmora/base/resident_pages.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/text/spelling/accent_restoration.hpp"
#include "talmora/text/spelling/embedded_dictionary.hpp"
#include "talmora/text/spelling/spelling_correction.hpp"
#include "talmora/text/terms/term_lists.hpp"

namespace talmora::text {

namespace {

// Calls f(line) for each LF-terminated line of the text (the last one may lack its LF).
template <class F>
void for_each_line(std::string_view text, F&& f) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    f(text.substr(start, end - start));
    // Without a final LF, end is the text size, so start passes it and the loop stops. A final LF
    // yields no extra empty line, while blank lines in between do reach f.
    start = end + 1;
  }
}

// The spaces on both sides matter: "amoxicilina y clavulanato" matches, but a name that merely
// contains or begins with "mas" does not.
bool is_combination(std::string_view line) {
  return line.find(" y ") != std::string_view::npos || line.find(" mas ") != std::string_view::npos;
}

void add_clinical_words(SpellDictionary& dictionary, std::string_view list) {
  for_each_line(list, [&](std::string_view line) {
    // The CR goes before the emptiness test, so a blank line of a CRLF list is skipped rather than
    // added as a word.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') return;
    dictionary.add(line);
  });
}

// The pieces of a template text between characters that are neither letters nor digits.
std::vector<std::string> alphanumeric_pieces(std::string_view text) {
  std::vector<std::string> pieces;
  std::u32string piece;
  for (char32_t c : base::to_u32(text)) {
    if (base::is_alphanumeric(c)) {
      piece.push_back(c);
    } else if (!piece.empty()) {
      pieces.push_back(base::to_utf8(piece));
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(base::to_utf8(piece));
  return pieces;
}

}  // namespace

namespace {

// The base dictionary's longest word is far shorter (22 letters and its affixes).
constexpr std::size_t kLongestDictionaryWord = 64;

}  // namespace

Speller::Speller(std::unique_ptr<SpellDictionary> dictionary, std::vector<DrugName> drug_names)
    : Speller(std::move(dictionary), std::make_shared<const DrugNameIndex>(std::move(drug_names))) {
}

// The dictionary must not be null. The longest length is read through the member because the
// parameter has been moved from by then, so dictionary_ has to be declared before
// longest_known_word_. An added word of 70 raises the bound to 70; one of 12 leaves it at 64.
Speller::Speller(std::unique_ptr<SpellDictionary> dictionary,
                 std::shared_ptr<const DrugNameIndex> drug_names)
    : dictionary_(std::move(dictionary)),
      drug_names_(std::move(drug_names)),
      longest_known_word_(std::max(kLongestDictionaryWord, dictionary_->longest_added_word())) {}

Speller::Speller(std::unique_ptr<SpellDictionary> dictionary, std::shared_ptr<const Speller> base)
    : Speller(std::move(dictionary), base->shared_drug_name_index()) {
  // Set in the body because a delegating constructor takes no other initializers; the move also
  // has to follow the call that reads the drug name index from base.
  base_ = std::move(base);
}

// Returns the base speller when its accent answers hold here too, or null when there is no base or
// this speller's own words could change the answer. The pointer is not owning: base_ keeps it
// valid while this speller lives.
const Speller* Speller::accents_shared_for(std::string_view lowered) const {
  if (!base_ || dictionary_->own_words_may_accept_accented(lowered)) return nullptr;
  return base_.get();
}

Tokens Speller::correct_spelling(Tokens tokens) const {
  // The text:: prefix is needed, since the bare name would find this member function instead of
  // the free one.
  return text::correct_spelling(*this, tokens);
}

Tokens Speller::restore_word_accents(Tokens tokens) const {
  return text::restore_word_accents(*this, std::move(tokens));
}

Tokens Speller::restore_context_accents(Tokens tokens) const {
  return text::restore_context_accents(*this, std::move(tokens));
}

bool Speller::is_known_word(std::string_view word) const {
  return text::is_known_word(*this, word);
}

std::shared_ptr<const SpellingService> Speller::with_user_words(
    const std::vector<UserEntry>& entries, const std::vector<Template>& templates) const {
  // shared_from_this needs a speller already owned by a shared_ptr and throws otherwise, so one
  // built on the stack cannot be extended.
  return speller_with_user_words(shared_from_this(), entries, templates);
}

void Speller::clear_correction_cache() const {
  cache_.clear();
}

// The names are views, so the text behind them must outlive the result. A combination is dropped
// whole, and its words are not added from that entry.
std::vector<std::string_view> drug_list_names(std::string_view list) {
  std::vector<std::string_view> names = list_lines(list);
  std::erase_if(names, is_combination);
  return names;
}

base::Result<std::shared_ptr<const Speller>> build_speller_from(const SpellerSources& sources) {
  auto loaded = sources.lasting
                    ? SpellDictionary::load_lasting(sources.affix, sources.words, sources.engines)
                    : SpellDictionary::load(sources.affix, sources.words, sources.engines);
  if (!loaded) return loaded.error();
  std::unique_ptr<SpellDictionary> dictionary = std::move(loaded).value();

  for (std::string_view word : DUAL_ACCENT_WORDS) dictionary->add(word);
  std::vector<std::string_view> names = drug_list_names(sources.drug_code_list);
  const std::vector<std::string_view> local = drug_list_names(sources.local_names);
  names.insert(names.end(), local.begin(), local.end());
  for (std::string_view name : names) {
    // A name of several words enters the dictionary word by word, because text is checked one word
    // at a time; the index below still gets the whole name.
    for (std::string_view piece : base::split_words(name)) dictionary->add(piece);
  }
  add_clinical_words(*dictionary, sources.clinical_words);

  return std::shared_ptr<const Speller>(
      std::make_shared<Speller>(std::move(dictionary), sorted_drug_names(names)));
}

namespace {

std::shared_ptr<const Speller> build_embedded_speller(std::string_view clinical_words,
                                                      std::size_t engines) {
  auto speller = build_speller_from({es_co_affix_text(), es_co_word_text(), drug_code_list().text,
                                     local_drug_names().text, clinical_words, true, engines});
  if (!speller) {
    // The dictionary is compiled into the program: failing to load it means the program
    // itself is damaged, and text processing cannot go on without it.
    std::fprintf(stderr, "Norquill: %s\n", speller.error().message.c_str());
    std::abort();
  }
  // Comes after the build, which has finished reading the list by then.
  base::release_resident_pages(clinical_words);
  return std::move(speller).value();
}

}  // namespace

std::shared_ptr<const Speller> build_base_speller() {
  return build_embedded_speller({}, 1);
}

std::shared_ptr<const Speller> build_speller(std::size_t engines) {
  return build_embedded_speller(clinical_words().text, engines);
}

std::shared_ptr<const Speller> speller_with_user_words(const std::shared_ptr<const Speller>& base,
                                                       const std::vector<UserEntry>& entries,
                                                       const std::vector<Template>& templates) {
  std::vector<std::string> words;
  // Just an estimate to save reallocations; longer entries or templates make the vector grow as
  // usual.
  words.reserve(4 * entries.size() + 16 * templates.size());
  const auto add_words = [&words](std::string_view text) {
    for (std::string_view piece : base::split_words(text)) {
      words.emplace_back(piece);
      std::string lower = lower_word(piece);
      // A capitalized word is stored in both forms: "Losartan" gives "Losartan" and "losartan",
      // while "losartan" is stored once.
      if (lower != piece) words.push_back(std::move(lower));
    }
  };
  for (const UserEntry& entry : entries) add_words(entry.written);
  for (const Template& t : templates) {
    // Punctuation is cut first, so "dosis:10mg/dia" gives "dosis", "10mg" and "dia".
    for (const std::string& piece : alphanumeric_pieces(t.text)) add_words(piece);
  }
  auto dictionary = base->dictionary().with_words(words);
  // The user's words need a small engine of their own; if it cannot be made (memory
  // exhausted), they are left out rather than text processing stopping.
  if (!dictionary) return base;
  return std::make_shared<const Speller>(std::move(dictionary).value(), base);
}

bool is_known_word(const Speller& speller, std::string_view word) {
  // One ASCII digit is enough to count as known, so "B12" or "10mg" is left alone by spelling
  // correction.
  if (std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return true;
  }
  if (speller.dictionary().check(word)) return true;
  const std::string lower = lower_word(word);
  // The lowercase retry accepts "Dolor" or "DOLOR" when the dictionary holds "dolor". It does not
  // work the other way: a word stored only with a capital is not found from its lowercase form.
  return lower != word && speller.dictionary().check(lower);
}

// The key is a phonetic key, as the correction scanner makes it, not the written word; the scanner
// skips this call when the limit is 0.
std::optional<DrugNameMatch> find_drug_name(const Speller& speller, std::string_view key,
                                            std::size_t limit) {
  return speller.drug_name_index().find(key, limit);
}

void clear_correction_cache(const Speller& speller) {
  speller.correction_cache().clear();
}

}  // namespace talmora::text
