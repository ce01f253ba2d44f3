/*
 * Runs resolve_app_paths against small made-up environments and compares the folders it picks. The
 * lookup function is passed in, so the process's real variables play no part.
 */
#include "talmora/base/app_paths.hpp"

#include <gtest/gtest.h>

#include <map>

namespace talmora::base {
namespace {

TEST(AppPaths, FollowsXdgRules) {
  struct Case {
    std::map<std::string, std::string> env;
    // nullopt means that no folder can be resolved, as in the last case, where the environment is
    // empty.
    std::optional<std::string> data, config;
  };
  const Case cases[] = {
      {{{"HOME", "/home/ana"}},
       "/home/ana/.local/share/com.norquill.app",
       "/home/ana/.config/com.norquill.app"},
      {{{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}},
       "/d/com.norquill.app",
       "/c/com.norquill.app"},
      // a relative XDG value is ignored
      {{{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "rel"}},
       "/home/ana/.local/share/com.norquill.app",
       "/home/ana/.config/com.norquill.app"},
      {{}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto paths = resolve_app_paths([&](const char* name) -> std::optional<std::string> {
      auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    });
    // Paths become optional strings so that an absent folder and a wrong one both show in the
    // comparison.
    EXPECT_EQ(paths.data_dir ? std::optional(paths.data_dir->string()) : std::nullopt, c.data);
    EXPECT_EQ(paths.config_dir ? std::optional(paths.config_dir->string()) : std::nullopt, c.config);
    // The local folder follows the data folder in every case, also when there is none.
    EXPECT_EQ(paths.local_dir, paths.data_dir);
  }
}

}  // namespace
}  // namespace talmora::base
