#pragma once
// The built-in replacement dictionaries, in the dictionary text format: one
// "spoken<TAB>written" entry per line, "#" comments. The user's own layer goes above
// them; between them the user's specialty comes first, then the other, then general.

#include <string_view>

namespace talmora::text {

extern const std::string_view kMedicineLayerText;  // split words, acronyms, drug names
extern const std::string_view kLawLayerText;       // names of codes, courts and offices
extern const std::string_view kGeneralLayerText;   // command variants, units, date ordinals

// Below the general layer: clinical and legal abbreviations as written in Colombia (pH,
// pCO2, TSH, SOAT, Bogotá D. C.), from lists/siglas.txt.
std::string_view acronym_layer_text();

}  // namespace talmora::text
