/*
 * Maps a term's kind to its fixed lower-case name, a view of a string literal that stays valid
 * throughout the run.
 */
#include "talmora/text/terms/term_kind.hpp"

namespace talmora::text {

std::string_view term_kind_name(TermKind kind) {
  switch (kind) {
    case TermKind::kMedicamento:
      return "medicamento";
    case TermKind::kEnfermedad:
      return "enfermedad";
    case TermKind::kAnatomia:
      return "anatomia";
    case TermKind::kExamen:
      return "examen";
    case TermKind::kProcedimiento:
      return "procedimiento";
  }
  // A value that matches no case gets the medicine's name.
  return "medicamento";
}

}  // namespace talmora::text
