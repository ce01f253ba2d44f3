#pragma once
// Procedures named by the noun that heads procedure names and what is operated on:
// "drenaje percutáneo de absceso hepático", "biopsia excisional de ganglio cervical".

#include <vector>

#include "talmora/text/terms/review_text.hpp"
#include "talmora/text/terms/term_index.hpp"

namespace talmora::text {

// Makes one procedure of a head of data/cabezas_de_procedimiento.txt (or of a listed
// procedure, or an exam of a listed exam with a body part only), its qualifiers, "de" or "del"
// and the disease or the body part that follows it, with the qualifiers after them (the side,
// the approach, the material); a head also with the adjective of a part after it (bloqueo
// subaracnoideo). A head without such a part is left as it was (sutura de la herida). Keeps
// the candidates in word order.
void add_headed_procedures(const TermIndex& index, const ReviewText& text,
                           std::vector<TermCandidate>& candidates);

}  // namespace talmora::text
