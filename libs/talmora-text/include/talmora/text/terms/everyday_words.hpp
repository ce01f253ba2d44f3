#pragma once
// Everyday uses of words that also name medicines and diseases: Balance in "balance
// hídrico", Meta in "la meta es", hierro in "el hierro de la ventana", rabia in "me da rabia".

#include <cstddef>

#include "talmora/text/terms/review_text.hpp"

namespace talmora::text {

// Whether the text shows a medicine at words [first, end): a strength, a form, a route or
// a dose right after the name ("Balance 500 mg", "hierro tabletas", "potasio por vía
// oral"), a form or dose and "de" or "con" before it ("una tableta de Meta"), or a
// prescribing verb shortly before it in the same sentence ("se inicia hierro").
bool shows_medicine(const ReviewText& text, std::size_t first, std::size_t end);

// Whether the disease named by words [first, end) is used in its everyday sense: anger in
// "me da rabia", "qué rabia".
bool is_everyday_disease_use(const ReviewText& text, std::size_t first, std::size_t end);

}  // namespace talmora::text
