#pragma once
// What the text pipelines ask of a spelling checker: repair of misheard medicine names,
// accent restoration and the known-word test. The Hunspell speller implements it; a
// Processor without one skips those steps.
//
// One instance is shared by reference counting between the dictation controller and
// every Processor built from it, and used from several threads at once: every member
// must be safe to call concurrently (implementations guard their own caches).

#include <memory>
#include <string_view>
#include <vector>

#include "talmora/text/pipeline/token.hpp"
#include "talmora/text/pipeline/user_data.hpp"

namespace talmora::text {

class SpellingService {
 public:
  virtual ~SpellingService() = default;

  // Pipeline step: medicine names the recogniser split or misheard, repaired.
  virtual Tokens correct_spelling(Tokens tokens) const = 0;
  // Pipeline steps: accents restored word by word, then after articles and prepositions.
  virtual Tokens restore_word_accents(Tokens tokens) const = 0;
  virtual Tokens restore_context_accents(Tokens tokens) const = 0;

  virtual bool is_known_word(std::string_view word) const = 0;

  // A new checker that also accepts the words of the user's entries and templates,
  // with a cache of its own.
  virtual std::shared_ptr<const SpellingService> with_user_words(
      const std::vector<UserEntry>& entries, const std::vector<Template>& templates) const = 0;

  // Empties the accent cache for every holder of this checker.
  virtual void clear_correction_cache() const = 0;
};

}  // namespace talmora::text
