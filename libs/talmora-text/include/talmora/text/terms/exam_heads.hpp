#pragma once
// Exams named by the head of a test and what it measures: "depuración de creatinina",
// "cultivo de orina", "prueba rápida de VIH", "relación albúmina/creatinina".

#include <vector>

#include "talmora/text/terms/review_text.hpp"
#include "talmora/text/terms/term_index.hpp"

namespace talmora::text {

// Makes one exam of a test head of lists/cabezas_de_examen.txt (or of a listed exam it
// begins), with the adjective that qualifies it, "de" or "del" and what follows: an exam, a
// substance, a disease, a sample of lists/muestras.txt or a name written with a capital
// (tinción de Gram); of two analytes written with a slash between them, after a quotient head
// or not (BUN/creatinina), or side by side after one (relación BUN creatinina); and of an
// antibody head with what follows "anti" (anticuerpos anti-transglutaminasa). The exam takes
// the qualifiers after it and the terms inside it. Keeps the candidates in word order.
void add_test_head_exams(const TermIndex& index, const ReviewText& text,
                         std::vector<TermCandidate>& candidates);

}  // namespace talmora::text
