#pragma once
// Terms known by their ending alone: a word no clinical list holds that ends like a disease
// or a finding (gingivorragia, linfocitosis, esteatohepatitis), a procedure (turbinoplastia,
// artrocentesis), an exam (linfogammagrafía) or a medicine (an antibody in -mab, a
// kinase inhibitor in -tinib), and that the es_CO dictionary does not know as another word
// (dosis, nostalgia, anatomía, fotografía, servir).

#include <optional>

#include "talmora/text/terms/review_text.hpp"
#include "talmora/text/terms/term_kind.hpp"

namespace talmora::text {

// The kind the word's ending names by lists/terminaciones_de_hallazgo.txt,
// lists/terminaciones_de_procedimiento.txt and lists/terminaciones_de_medicamento.txt (the longest ending that fits), with at least three
// letters before it, or none: for words of data/palabras_con_terminacion_clinica.txt too.
std::optional<TermKind> kind_by_form(const ReviewWord& word);

}  // namespace talmora::text
