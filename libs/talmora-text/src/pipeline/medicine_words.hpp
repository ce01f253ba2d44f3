#pragma once
// The words of the medicine names of the drug lists, for the steps that look for a medicine
// by one of its words.

#include <string>
#include <unordered_set>

namespace talmora::text {

// In lower case; short words such as "de" in a name do not name a medicine.
const std::unordered_set<std::string>& medicine_words();

}  // namespace talmora::text
