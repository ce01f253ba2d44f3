#pragma once
// A Hunspell dictionary loaded from the texts of an affix file and a word file. An engine
// is not safe to call from two threads at once, so every operation takes an engine's own
// lock; one SpellDictionary may therefore be shared freely between threads. It may load
// several engines of the same words (each costs the memory of one) so that as many threads
// can check words at once.
//
// with_words gives a dictionary for one user: it shares this one's engine (and its
// remembered answers) and checks the user's words in a small engine of its own, so that
// it is built in about a millisecond and costs no second copy of the dictionary.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/base/result.hpp"

namespace talmora::text {

class SpellDictionary {
 public:
  // The error names the file ("afijos" or "palabras"), what was wrong and the line.
  // `engines`: how many threads may check words at once (at least one).
  static base::Result<std::unique_ptr<SpellDictionary>> load(std::string_view affix_text,
                                                             std::string_view word_text,
                                                             std::size_t engines = 1);
  // As load, for texts that last as long as the program (compiled into it): they are
  // read where they lie instead of copied.
  static base::Result<std::unique_ptr<SpellDictionary>> load_lasting(std::string_view affix_text,
                                                                     std::string_view word_text,
                                                                     std::size_t engines = 1);
  ~SpellDictionary();
  SpellDictionary(const SpellDictionary&) = delete;
  SpellDictionary& operator=(const SpellDictionary&) = delete;

  // Answers are remembered (the engine's check dominates the cost of text processing, and
  // dictated words recur); adding a word forgets them. Accepts what one engine holding
  // this dictionary's words and every added word would accept.
  bool check(std::string_view word) const;
  // The engine's suggestions, best first.
  std::vector<std::string> suggest(std::string_view word) const;
  // Adds one word (no affix flags); false when the engine refuses it. On a dictionary made
  // by with_words the word is its own; otherwise every dictionary sharing the engine sees it.
  bool add(std::string_view word);
  // An independent dictionary with the same texts and the same added words.
  base::Result<std::unique_ptr<SpellDictionary>> copy() const;
  // A dictionary that also accepts the given words, sharing this one's engine.
  base::Result<std::unique_ptr<SpellDictionary>> with_words(
      const std::vector<std::string>& words) const;

  // Whether the words of with_words (and those added to it since) may make this dictionary
  // accept a word that differs from `word` only in the accents of its vowels, in lower case
  // or with a capital initial. False for a dictionary without such words.
  bool own_words_may_accept_accented(std::string_view word) const;

  // Letters of the longest word added to this dictionary (or to the one it shares).
  std::size_t longest_added_word() const;

  struct Engine;
  struct Shared;

 private:
  // Only load(), copy() and with_words() can make the key.
  struct Key {
    explicit Key() = default;
  };

 public:
  SpellDictionary(Key, std::shared_ptr<Shared> shared, std::unique_ptr<Engine> own);

 private:
  static base::Result<std::unique_ptr<SpellDictionary>> load_shared(std::shared_ptr<Shared> shared,
                                                                    std::string_view affix_text,
                                                                    std::string_view word_text,
                                                                    std::size_t engines);
  bool check_own(std::string_view word) const;
  bool check_split(std::string_view word, int depth) const;
  const Engine* whole() const;

  std::shared_ptr<Shared> shared_;
  // The words of with_words and the words added since, in an engine of their own.
  std::unique_ptr<Engine> own_;
  std::vector<std::string> own_words_;
  std::size_t own_longest_ = 0;
  // For suggestions, whose order depends on every word at once: one engine with all of
  // them, loaded the first time it is needed.
  mutable std::once_flag whole_once_;
  mutable std::unique_ptr<Engine> whole_;
};

}  // namespace talmora::text
