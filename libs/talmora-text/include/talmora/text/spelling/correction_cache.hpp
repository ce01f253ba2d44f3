#pragma once
// The memory of the accent search: lower-case word -> its accented form, or none when the
// search found nothing. Shared by every processor that shares one Speller, from any thread;
// each operation holds the lock for one map access only, never while the engine works.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace talmora::text {

class CorrectionCache {
 public:
  // The map is emptied when it holds this many entries and a new one is about to go in.
  static constexpr std::size_t kCapacity = 5000;

  struct Answer {
    std::optional<std::string> form;
    // The order of the engine's suggestions chose between several accented forms.
    bool by_suggestion = false;
  };

  // Not cached: nullopt. Cached: the stored answer, which may itself be none.
  std::optional<std::optional<std::string>> lookup(std::string_view word) const;
  std::optional<Answer> find(std::string_view word) const;
  // Stores the answer, replacing an earlier one for the same word.
  void insert(std::string_view word, std::optional<std::string> form,
              bool by_suggestion = false) const;
  void clear() const;
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  mutable std::unordered_map<std::string, Answer> map_;
};

}  // namespace talmora::text
