#pragma once
// E-mail addresses dictated word by word ("juan punto perez arroba ejemplo punto com")
// become one Literal in lower case ("juan.perez@ejemplo.com"). Pure; any thread.

#include <string_view>

#include "talmora/text/pipeline/token.hpp"

namespace talmora::text {

// The endings that close an address's domain.
inline constexpr std::string_view EMAIL_TOP_LEVEL_DOMAINS[] = {
    "co", "es", "us", "io", "com", "org", "net", "edu", "gov", "mil", "info",
};

Tokens assemble_emails(Tokens tokens);

}  // namespace talmora::text
