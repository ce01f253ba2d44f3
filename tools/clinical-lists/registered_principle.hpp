#pragma once
// The principle named in a registration's own text of the national drug code list, where
// the salt, the strength and the "equivalente a" note surround it.

#include <set>
#include <string>

namespace clinical_lists {

// The plain key of the one principle that `text` names ("ATORVASTATINA CALCICA TRIHIDRATO
// 21.65 (EQUIVALENTE A ATORVASTATINA)" -> atorvastatina), or empty when it names a
// combination ("+") or a name not in `known`.
std::string registered_principle(const std::string& text, const std::set<std::string>& known);

}  // namespace clinical_lists
