#pragma once
// The program's folders on Linux, after the XDG base-directory rules:
// data in $XDG_DATA_HOME/com.norquill.app (default ~/.local/share/...), which serves
// as both the roaming and the local data folder; the account file in
// $XDG_CONFIG_HOME/com.norquill.app (default ~/.config/...).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace talmora::base {

inline constexpr char kAppIdentifier[] = "com.norquill.app";
inline constexpr char kEarlierAppIdentifier[] = "co.talmora.app";

struct AppPaths {
  std::optional<std::filesystem::path> data_dir;    // settings and user folders
  std::optional<std::filesystem::path> local_dir;   // components
  std::optional<std::filesystem::path> config_dir;  // cuenta.json
};

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// Reads the process environment.
std::optional<std::string> process_env(const char* name);

// Resolves the folders; a folder whose base cannot be found (no HOME and no XDG
// variable, or a relative XDG value, which the rules say to ignore) is left empty.
AppPaths resolve_app_paths(const EnvLookup& env = process_env);

}  // namespace talmora::base
