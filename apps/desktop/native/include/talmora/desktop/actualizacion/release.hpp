#pragma once
// A release offered by the update service, and how its description is read.

#include <optional>
#include <string>
#include <string_view>

#include "talmora/base/result.hpp"

namespace talmora::desktop {

struct PendingRelease {
  std::string version;
  std::string notes;      // empty when the release has none
  std::string url;        // the package
  std::string signature;  // minisign signature of the package

  bool operator==(const PendingRelease&) const = default;
};

// Reads a release description: `version`, optional `notes` and `pub_date`, and `url`
// and `signature` at the top level or under platforms["<target>-<arch>"]. Gives
// nothing when the release is not newer than `running_version`; an error when the
// description cannot be read or its package address is neither https nor loopback.
base::Result<std::optional<PendingRelease>> read_release_description(
    std::string_view body, std::string_view running_version, std::string_view platform_key);

}  // namespace talmora::desktop
