/*
 * Derives the program's data and configuration folders from the environment, by way of a lookup
 * function that the caller supplies.
 */
#include "talmora/base/app_paths.hpp"

#include <cstdlib>

namespace talmora::base {

std::optional<std::string> process_env(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

namespace {

std::optional<std::filesystem::path> xdg_base(const EnvLookup& env, const char* var,
                                              const char* home_relative) {
  // An empty or relative value counts as unset, and HOME is tried next: XDG_DATA_HOME=data with
  // HOME=/home/u gives /home/u/.local/share.
  if (auto v = env(var); v && !v->empty() && std::filesystem::path(*v).is_absolute())
    return std::filesystem::path(*v);
  if (auto home = env("HOME"); home && !home->empty() && std::filesystem::path(*home).is_absolute())
    return std::filesystem::path(*home) / home_relative;
  return std::nullopt;
}

}  // namespace

AppPaths resolve_app_paths(const EnvLookup& env) {
  // A folder without a usable base keeps its default-constructed value; no error is raised.
  AppPaths paths;
  if (auto data = xdg_base(env, "XDG_DATA_HOME", ".local/share")) {
    paths.data_dir = *data / kAppIdentifier;
    paths.local_dir = paths.data_dir;
  }
  if (auto config = xdg_base(env, "XDG_CONFIG_HOME", ".config"))
    paths.config_dir = *config / kAppIdentifier;
  return paths;
}

}  // namespace talmora::base
