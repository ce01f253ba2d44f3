/*
 * Remembers the look-alike names found for a written term, so a repeated request can skip the
 * search. Copies start empty rather than share entries, and a moved-from memo still answers by
 * searching each time.
 */
#include "talmora/text/terms/look_alike_memo.hpp"

#include "talmora/base/sharded_memo.hpp"

namespace talmora::text {

struct LookAlikeMemo::State {
  // Bounds the memory: far more distinct terms than a day of dictation names.
  base::ShardedMemo<std::vector<std::string>> found{20000};
};

LookAlikeMemo::LookAlikeMemo() : state_(std::make_unique<State>()) {}
LookAlikeMemo::LookAlikeMemo(const LookAlikeMemo&) : LookAlikeMemo() {}
LookAlikeMemo::LookAlikeMemo(LookAlikeMemo&&) noexcept = default;
// Assignment also drops the entries this memo held.
LookAlikeMemo& LookAlikeMemo::operator=(const LookAlikeMemo&) {
  state_ = std::make_unique<State>();
  return *this;
}
LookAlikeMemo& LookAlikeMemo::operator=(LookAlikeMemo&&) noexcept = default;
LookAlikeMemo::~LookAlikeMemo() = default;

std::vector<std::string> LookAlikeMemo::get(
    LookAlikeList list, const std::string& written,
    const std::function<std::vector<std::string>()>& find) const {
  if (!state_) return find();  // moved from
  // The leading letter keeps the same spelling apart in the drug list and the other one.
  std::string key(1, list == LookAlikeList::kDrugs ? 'd' : 'e');
  key += written;
  if (auto found = state_->found.find(key)) return std::move(*found);
  std::vector<std::string> names = find();
  state_->found.insert(key, names);
  return names;
}

}  // namespace talmora::text
