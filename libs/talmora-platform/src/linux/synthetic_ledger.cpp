#include "synthetic_ledger.hpp"

namespace talmora::platform::linux_backend {

namespace {
// Raw events come back within milliseconds; a stale entry would mark a later event
// of the user's as ours.
constexpr auto kLifetime = std::chrono::seconds(3);
}  // namespace

SyntheticLedger& SyntheticLedger::instance() {
  static SyntheticLedger ledger;
  return ledger;
}

void SyntheticLedger::expire(std::chrono::steady_clock::time_point now) {
  while (!entries_.empty() && now - entries_.front().at > kLifetime) entries_.pop_front();
}

// The ledger measures the age of its entries on the steady clock itself: it is a
// safety net against stale entries, not a timing the program depends on.
void SyntheticLedger::record(uint32_t keycode, bool down) {
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex_);
  expire(now);
  entries_.push_back({keycode, down, now});
}

bool SyntheticLedger::consume(uint32_t keycode, bool down) {
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex_);
  expire(now);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->keycode == keycode && it->down == down) {
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace talmora::platform::linux_backend
