#pragma once
// The category of a clinical term found by the term review.

#include <cstdint>
#include <string_view>

namespace talmora::text {

enum class TermKind : std::uint8_t {
  kMedicamento = 0,
  kEnfermedad = 1,
  kAnatomia = 2,
  kExamen = 3,
  kProcedimiento = 4,
};

// The lower-case word that the review event writes for the kind ("medicamento", ...).
std::string_view term_kind_name(TermKind kind);

}  // namespace talmora::text
