#pragma once
// What the service stand-in offers its client program (norquill-standin): the
// components laid out in this build folder, signed with the build folder's key pair,
// which is the one norquill-standin is built to trust.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "talmora/tools/service_standin.hpp"

namespace talmora::tools {

// A stand-in that signs with the build folder's key pair; null when its secret key
// cannot be read.
std::unique_ptr<ServiceStandin> standin_with_build_key();

// Serves every file under `folder`/<name>/ as a file of component <name> (version
// "prueba"), executable when its owner may run it, each component with `filler` bytes
// more in "relleno.bin" so that its download can be followed; file bodies go out at
// about 3 MB/s. Answers the list's `datos` to give to set_list.
std::string serve_component_folders(ServiceStandin& standin, const std::filesystem::path& folder,
                                    std::size_t filler);

// The components of this build (hablantes, languagetool, resumen) with 8 MiB of filler
// each.
std::string serve_build_components(ServiceStandin& standin);

}  // namespace talmora::tools
