#pragma once
// Release versions in semantic-version order ("0.1.10" after "0.1.9"; a pre-release
// such as "1.0.0-beta.2" before "1.0.0"). Build metadata after "+" is ignored.

#include <optional>
#include <string_view>

namespace talmora::desktop {

// Negative, zero or positive as a is older than, the same as or newer than b; nothing
// when either is not a version of the form MAJOR.MINOR.PATCH[-PRE][+BUILD].
std::optional<int> compare_versions(std::string_view a, std::string_view b);

// True only when `candidate` is a valid version newer than the valid `running`.
bool is_newer_version(std::string_view candidate, std::string_view running);

}  // namespace talmora::desktop
