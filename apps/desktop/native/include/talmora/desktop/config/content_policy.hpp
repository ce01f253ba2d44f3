#pragma once
// The content security policy of every page the program serves, and the header
// value that the shell sends with each asset: the policy plus a script-src that keeps
// 'self' beside the page script's hash (a script-src of hashes alone would refuse
// the module script, which is loaded from the page's own origin).

#include <string>
#include <string_view>

#include "talmora/desktop/config/web_assets.hpp"

namespace talmora::desktop::config {

inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
    "font-src 'self'; connect-src ipc: http://ipc.localhost";

std::string content_security_policy_header(const WebAssetTable& assets, std::string_view page);

}  // namespace talmora::desktop::config
