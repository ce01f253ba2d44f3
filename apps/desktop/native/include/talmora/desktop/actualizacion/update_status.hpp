#pragma once
// What the front end is told about updates (the "update" event and update_state).

#include <cstdint>
#include <string>
#include <variant>

#include "talmora/base/json.hpp"

namespace talmora::desktop {

struct UpdateUpToDate {
  bool operator==(const UpdateUpToDate&) const = default;
};
struct UpdateAvailable {
  std::string version;
  std::string notes;
  bool operator==(const UpdateAvailable&) const = default;
};
struct UpdateDownloading {
  uint64_t done = 0;
  uint64_t total = 0;  // 0 when the server announced no length
  bool operator==(const UpdateDownloading&) const = default;
};
struct UpdateInstalling {
  bool operator==(const UpdateInstalling&) const = default;
};
struct UpdateFailed {
  std::string reason;
  bool operator==(const UpdateFailed&) const = default;
};

using UpdateStatus = std::variant<UpdateUpToDate, UpdateAvailable, UpdateDownloading,
                                  UpdateInstalling, UpdateFailed>;

// {"kind": ..., fields...} with `kind` first.
base::JsonValue update_status_json(const UpdateStatus& status);

}  // namespace talmora::desktop
