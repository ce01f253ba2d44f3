#pragma once
// How code outside the update checker asks it for an immediate check (after the
// service refused this program's version). The request returns at once; its result
// is not awaited. Safe to call from any thread.

namespace talmora::desktop {

class UpdateCheckRequester {
 public:
  virtual ~UpdateCheckRequester() = default;
  virtual void request_update_check() = 0;
};

}  // namespace talmora::desktop
