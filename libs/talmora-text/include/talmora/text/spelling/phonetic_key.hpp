#pragma once
// The Spanish sound key of a name: spellings that sound alike in Colombian Spanish
// (c/s/z, b/v, ll/y, qu/k, silent h, doubled letters) give the same ASCII key.

#include <string>
#include <string_view>

namespace talmora::text {

// Lower-cases and folds accents, keeps the letters a to z, and maps them to sound symbols;
// "ch" becomes the upper-case symbol C. The result holds only ASCII letters.
std::string phonetic_key(std::string_view text);

}  // namespace talmora::text
