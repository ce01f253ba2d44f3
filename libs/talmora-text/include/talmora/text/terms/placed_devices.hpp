#pragma once
// Devices placed at the bedside or in surgery, as the procedure of placing them: "se coloca
// sonda de Foley", "se deja tubo de tórax", "se pasa catéter de hemodiálisis yugular derecho".

#include <vector>

#include "talmora/text/terms/review_text.hpp"
#include "talmora/text/terms/term_index.hpp"

namespace talmora::text {

// Makes one procedure of a device head of lists/dispositivos.txt that a verb or a noun of
// placing, changing or removing comes just before (an article between), with what completes
// its name: "de" and a name written with a capital or a procedure (sonda de Foley, catéter de
// hemodiálisis), and the qualifiers of a procedure. Keeps the candidates in word order.
void add_placed_devices(const TermIndex& index, const ReviewText& text,
                        std::vector<TermCandidate>& candidates);

}  // namespace talmora::text
