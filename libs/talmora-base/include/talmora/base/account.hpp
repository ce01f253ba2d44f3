#pragma once
// The current user and the access token, from cuenta.json in the config folder:
// {"usuario": "...", "token": "..."}. The file must be readable by its owner only.

#include <filesystem>
#include <optional>
#include <string>

#include "talmora/base/result.hpp"
#include "talmora/base/secret.hpp"

namespace talmora::base {

inline constexpr char kAccountFileName[] = "cuenta.json";

struct Account {
  std::string user;  // as written; callers trim and lower-case it where they use it
  Secret token;
};

// Nothing when the file does not exist; an error when it is unsafe or unreadable.
Result<std::optional<Account>> load_account(const std::filesystem::path& config_dir);

}  // namespace talmora::base
