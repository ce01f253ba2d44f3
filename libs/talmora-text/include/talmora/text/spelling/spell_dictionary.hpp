#pragma once
// A Hunspell dictionary loaded from the texts of an affix file and a word file. The engine
// is not safe to call from two threads at once, so every operation takes the dictionary's
// own lock; one SpellDictionary may therefore be shared freely between threads.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "talmora/base/result.hpp"

class Hunspell;

namespace talmora::text {

class SpellDictionary {
 public:
  // The error names the file ("afijos" or "palabras"), what was wrong and the line.
  static base::Result<std::unique_ptr<SpellDictionary>> load(std::string_view affix_text,
                                                             std::string_view word_text);
  ~SpellDictionary();
  SpellDictionary(const SpellDictionary&) = delete;
  SpellDictionary& operator=(const SpellDictionary&) = delete;

  // Answers are remembered (the engine's check dominates the cost of text processing, and
  // dictated words recur); adding a word forgets them.
  bool check(std::string_view word) const;
  // The engine's suggestions, best first.
  std::vector<std::string> suggest(std::string_view word) const;
  // Adds one word (no affix flags); false when the engine refuses it.
  bool add(std::string_view word);
  // An independent dictionary with the same texts and the same added words.
  base::Result<std::unique_ptr<SpellDictionary>> copy() const;

 private:
  struct Sources;
  // Only load() and copy() can make the key, so only they construct dictionaries.
  struct Key {
    explicit Key() = default;
  };

 public:
  SpellDictionary(Key, std::shared_ptr<const Sources> sources, std::unique_ptr<Hunspell> engine);

 private:
  std::shared_ptr<const Sources> sources_;
  mutable std::mutex mutex_;
  std::unique_ptr<Hunspell> engine_;
  std::vector<std::string> added_;
  mutable std::unordered_map<std::string, bool> checked_;
};

}  // namespace talmora::text
