#pragma once
// "borra eso" erases the sentence just dictated. Pure; any thread.

#include <string>
#include <vector>

#include "talmora/text/pipeline/token.hpp"

namespace talmora::text {

// Each erase mark removes the marks and breaks before it, then the words back to the
// previous sentence end ("." "!" "?"), paragraph or line break. Marks are not kept.
Tokens apply_erase_marks(Tokens tokens);

// True when two consecutive words, lower-cased and trimmed of non-letters at both
// ends, are "borrar" or "borra" followed by "eso" ("Borra, eso." counts).
bool has_erase_phrase(const std::vector<std::string>& words);

}  // namespace talmora::text
