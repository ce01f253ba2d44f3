#pragma once
// Bacteria and fungi named by their binomial name ("Escherichia coli", "E. coli"), from the
// built-in list (lists/organismos.txt), as a dictionary layer below the others.

#include <string>
#include <string_view>

namespace talmora::text {

// The text of the built-in organism list.
std::string_view organism_list_text();

// The list as a dictionary layer ("spoken<TAB>written" lines): each name said whole in
// lower case ("escherichia coli") and with the genus initial without its point ("e coli",
// written "E. coli").
std::string organism_layer_text();

}  // namespace talmora::text
