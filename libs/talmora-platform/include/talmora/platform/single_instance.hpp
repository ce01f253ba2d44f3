#pragma once
// One running program per user: the first start holds a lock file and listens on a
// local socket beside it; a later start finds the lock taken, tells the first one to
// bring its main window forward, and should then end.

#include <filesystem>
#include <functional>
#include <memory>
#include <variant>

#include "talmora/base/clock.hpp"
#include "talmora/base/result.hpp"

namespace talmora::platform {

// Held by the running instance; destroying it stops listening (the thread is joined)
// and releases the lock.
class SingleInstanceGuard {
 public:
  virtual ~SingleInstanceGuard() = default;
};

struct OtherInstanceNotified {};

using SingleInstanceOutcome =
    std::variant<std::unique_ptr<SingleInstanceGuard>, OtherInstanceNotified>;

// dir: a folder only this user can reach (XDG_RUNTIME_DIR/<app id>); created owner-only.
// on_activate runs on the guard's own thread whenever a later start hands over.
// A later start waits up to 2 s (on `clock`) for a running instance that is still
// starting to listen.
base::Result<SingleInstanceOutcome> acquire_single_instance(
    const std::filesystem::path& dir, std::function<void()> on_activate,
    base::Clock& clock = base::system_clock());

}  // namespace talmora::platform
