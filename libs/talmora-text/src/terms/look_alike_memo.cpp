#include "talmora/text/terms/look_alike_memo.hpp"

#include <mutex>
#include <unordered_map>

namespace talmora::text {

struct LookAlikeMemo::State {
  std::mutex mutex;
  std::unordered_map<std::string, std::vector<std::string>> found;
};

LookAlikeMemo::LookAlikeMemo() : state_(std::make_unique<State>()) {}
LookAlikeMemo::LookAlikeMemo(const LookAlikeMemo&) : LookAlikeMemo() {}
LookAlikeMemo::LookAlikeMemo(LookAlikeMemo&&) noexcept = default;
LookAlikeMemo& LookAlikeMemo::operator=(const LookAlikeMemo&) {
  state_ = std::make_unique<State>();
  return *this;
}
LookAlikeMemo& LookAlikeMemo::operator=(LookAlikeMemo&&) noexcept = default;
LookAlikeMemo::~LookAlikeMemo() = default;

std::vector<std::string> LookAlikeMemo::get(
    LookAlikeList list, const std::string& written,
    const std::function<std::vector<std::string>()>& find) const {
  // Bounds the memory: far more distinct terms than a day of dictation names.
  constexpr std::size_t kRememberedTerms = 20000;
  if (!state_) return find();  // moved from
  std::string key(1, list == LookAlikeList::kDrugs ? 'd' : 'e');
  key += written;
  {
    std::lock_guard lock(state_->mutex);
    if (auto it = state_->found.find(key); it != state_->found.end()) return it->second;
  }
  std::vector<std::string> names = find();
  std::lock_guard lock(state_->mutex);
  if (state_->found.size() >= kRememberedTerms) state_->found.clear();
  state_->found.emplace(std::move(key), names);
  return names;
}

}  // namespace talmora::text
