#include "talmora/text/spelling/correction_cache.hpp"

namespace talmora::text {

// A failure inside an operation (memory exhausted while copying a word) only disables the
// cache for that call: callers never fail because of it.

std::optional<std::optional<std::string>> CorrectionCache::lookup(std::string_view word) const {
  std::optional<Answer> answer = find(word);
  if (!answer) return std::nullopt;
  return std::move(answer->form);
}

std::optional<CorrectionCache::Answer> CorrectionCache::find(std::string_view word) const {
  try {
    std::lock_guard lock(mutex_);
    auto it = map_.find(std::string(word));
    if (it == map_.end()) return std::nullopt;
    return it->second;
  } catch (...) {
    return std::nullopt;
  }
}

void CorrectionCache::insert(std::string_view word, std::optional<std::string> form,
                             bool by_suggestion) const {
  try {
    std::lock_guard lock(mutex_);
    if (map_.size() >= kCapacity) map_.clear();
    map_.insert_or_assign(std::string(word), Answer{std::move(form), by_suggestion});
  } catch (...) {
  }
}

void CorrectionCache::clear() const {
  std::lock_guard lock(mutex_);
  map_.clear();
}

std::size_t CorrectionCache::size() const {
  std::lock_guard lock(mutex_);
  return map_.size();
}

}  // namespace talmora::text
