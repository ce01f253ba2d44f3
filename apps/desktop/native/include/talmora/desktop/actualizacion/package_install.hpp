#pragma once
// Installing a verified update package on Linux. The program lives in
// <prefix>/versions/<version>/ behind the link <prefix>/current; a package is a gzip'd
// tar of one installed tree (CPack TGZ) with its version in the file "VERSION" at its
// top. Installing unpacks it into a private folder, refuses any entry that is absolute,
// climbs out with "..", passes through a link, is a link to anything but a name beside
// or below it, or is neither a file, a folder nor a link; checks the version, moves the
// folder into versions/ and switches the link in one rename. The version that ran
// before stays for one step back; older ones are removed.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "talmora/base/result.hpp"

namespace talmora::desktop {

// The prefix of an executable installed as <prefix>/versions/<version>/bin/<name>, or
// nothing when it lives elsewhere (a build tree).
std::optional<std::filesystem::path> installation_prefix(const std::filesystem::path& executable);

// Removes what an installation ended by a crash left in the prefix: its private
// unpacking folders, the new link not yet switched and a partial download.
void remove_installation_leftovers(const std::filesystem::path& prefix);

// The version of the running program: the "VERSION" of its installed tree when it
// runs from a versions layout (the one its signed package carried), else `built_in`.
std::string running_program_version(std::string_view built_in);

// The prefix of the running program.
std::optional<std::filesystem::path> running_installation_prefix();

// Unpacks and activates the package. The package's "VERSION" must equal
// `announced_version` and be newer than `running_version`. On failure nothing under
// the prefix has changed.
base::Status install_package(std::string_view package, std::string_view announced_version,
                             std::string_view running_version, const std::filesystem::path& prefix);

// The program of the active version: <prefix>/current/bin/norquill.
std::filesystem::path current_program(const std::filesystem::path& prefix);

}  // namespace talmora::desktop
