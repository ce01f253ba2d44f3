#pragma once
// The Speller: the text processor's knowledge of Spanish spelling and of medicine names.
// It wraps the embedded es_CO Hunspell dictionary, extended with the drug lists, the
// generated clinical words and, per user, the words of the personal dictionary and the
// templates. It is built once, then shared read-only (std::shared_ptr<const Speller>)
// between processors and threads; only its correction cache changes, under its own lock.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/text/pipeline/user_data.hpp"
#include "talmora/text/spelling/correction_cache.hpp"
#include "talmora/text/spelling/drug_name_index.hpp"
#include "talmora/text/spelling/spell_dictionary.hpp"
#include "talmora/text/spelling/spelling_service.hpp"

namespace talmora::text {

// Words whose spelling without accent is also correct Spanish: added to the dictionary,
// and never accented by context.
inline constexpr std::array<std::string_view, 42> DUAL_ACCENT_WORDS = {
    "adecuo",        "adecuas",       "adecua",         "adecuan",        "adecue",
    "adecues",       "adecuen",       "icono",          "iconos",         "elite",
    "elites",        "alveolo",       "alveolos",       "omoplato",       "omoplatos",
    "medula",        "medulas",       "atmosfera",      "atmosferas",     "hemiplejia",
    "hemiplejias",   "dinamo",        "dinamos",        "coctel",         "conclave",
    "conclaves",     "maniaco",       "maniaca",        "maniacos",       "maniacas",
    "hipocondriaco", "hipocondriaca", "hipocondriacos", "hipocondriacas", "afrodisiaco",
    "afrodisiaca",   "afrodisiacos",  "afrodisiacas",   "elegiaco",       "elegiaca",
    "elegiacos",     "elegiacas"};

// Always owned through a std::shared_ptr (with_user_words may hand back the Speller itself).
class Speller final : public SpellingService, public std::enable_shared_from_this<Speller> {
 public:
  // drug_names as sorted_drug_names gives them.
  Speller(std::unique_ptr<SpellDictionary> dictionary, std::vector<DrugName> drug_names);
  Speller(std::unique_ptr<SpellDictionary> dictionary,
          std::shared_ptr<const DrugNameIndex> drug_names);
  // A speller of a user's words over `base` (see speller_with_user_words): `dictionary`
  // shares the engine of base's, and base lends its drug names and its accent answers.
  Speller(std::unique_ptr<SpellDictionary> dictionary, std::shared_ptr<const Speller> base);

  const SpellDictionary& dictionary() const { return *dictionary_; }
  // Sorted by key then name (byte order), one entry per key.
  const std::vector<DrugName>& drug_names() const { return drug_names_->names(); }
  const DrugNameIndex& drug_name_index() const { return *drug_names_; }
  std::shared_ptr<const DrugNameIndex> shared_drug_name_index() const { return drug_names_; }
  // Letters beyond which no word is known: longer words get no accent search.
  std::size_t longest_known_word() const { return longest_known_word_; }
  const CorrectionCache& correction_cache() const { return cache_; }
  // The speller whose accent answers hold for `lowered` here too: the one whose engine this
  // one shares, when the words this one adds cannot spell an accented form of it.
  const Speller* accents_shared_for(std::string_view lowered) const;

  // The pipelines' steps and questions (see spelling_correction.hpp, accent_restoration.hpp).
  Tokens correct_spelling(Tokens tokens) const override;
  Tokens restore_word_accents(Tokens tokens) const override;
  Tokens restore_context_accents(Tokens tokens) const override;
  bool is_known_word(std::string_view word) const override;
  std::shared_ptr<const SpellingService> with_user_words(
      const std::vector<UserEntry>& entries, const std::vector<Template>& templates) const override;
  void clear_correction_cache() const override;

 private:
  std::unique_ptr<SpellDictionary> dictionary_;
  std::shared_ptr<const DrugNameIndex> drug_names_;
  std::size_t longest_known_word_ = 0;
  CorrectionCache cache_;
  std::shared_ptr<const Speller> base_;
};

// The texts a Speller is built from: the embedded ones in the program, small ones in tests.
struct SpellerSources {
  std::string_view affix;
  std::string_view words;
  std::string_view drug_code_list;  // active principles of the national drug code list
  std::string_view local_names;     // local drug and clinical names
  std::string_view clinical_words;  // generated clinical words; empty for a base Speller
  // The affix and word texts last as long as the program (compiled into it).
  bool lasting = false;
  // How many threads may check words at once; each engine costs the memory of the
  // dictionary again. The program processes one dictation at a time.
  std::size_t engines = 1;
};

// The dictionary with the dual-accent words and the drug lists. Ends the program when the
// embedded dictionary cannot be loaded (it always loads when the program is intact).
std::shared_ptr<const Speller> build_base_speller();
// build_base_speller plus the generated clinical words: what dictation and recordings use.
std::shared_ptr<const Speller> build_speller(std::size_t engines = 1);
// A Speller from the given texts; the error is the engine's, for a broken dictionary.
base::Result<std::shared_ptr<const Speller>> build_speller_from(const SpellerSources& sources);

// A Speller that shares the base's engine and also knows the written forms of the entries
// and the words of the template texts, each as written and in lower case. Its cache starts
// empty and holds only the accent answers the user's words could change; the others are
// the base's, remembered in the base's cache.
std::shared_ptr<const Speller> speller_with_user_words(const std::shared_ptr<const Speller>& base,
                                                       const std::vector<UserEntry>& entries,
                                                       const std::vector<Template>& templates);

// A word with an ASCII digit, or one the dictionary accepts as written or in lower case.
bool is_known_word(const Speller& speller, std::string_view word);

// The names of a drug list: lines trimmed, blank and "#" lines and combinations written
// with " y " or " mas " skipped.
std::vector<std::string_view> drug_list_names(std::string_view list);
// The drug name whose key is closest to key within limit (ties: first in list order).
std::optional<DrugNameMatch> find_drug_name(const Speller& speller, std::string_view key,
                                            std::size_t limit);

void clear_correction_cache(const Speller& speller);

}  // namespace talmora::text
