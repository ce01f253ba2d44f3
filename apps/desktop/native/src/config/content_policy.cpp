/*
 * Joins the base policy with one script-src directive of 'self' plus the table's hash sources; a
 * script-src in the base would win, since CSP ignores a repeated directive.
 */
#include "talmora/desktop/config/content_policy.hpp"

namespace talmora::desktop::config {

std::string content_security_policy_header(const WebAssetTable& assets, std::string_view page) {
  std::string header(kContentSecurityPolicy);
  header += "; script-src 'self'";
  for (const auto& source : assets.global_hash_sources()) header += " " + source;
  for (const auto& source : assets.page_hash_sources(page)) header += " " + source;
  return header;
}

}  // namespace talmora::desktop::config
