#pragma once
// Everyday uses of words that also name medicines and diseases: Balance in "balance
// hídrico", Meta in "la meta es", hierro in "el hierro de la ventana", rabia in "me da rabia".

#include <cstddef>
#include <optional>
#include <string_view>

#include "talmora/text/terms/review_text.hpp"

namespace talmora::text {

// Whether the text shows a medicine at words [first, end): a strength, a form, a route or
// a dose right after the name ("Balance 500 mg", "hierro tabletas", "potasio por vía
// oral"), a form or dose and "de" or "con" before it ("una tableta de Meta"), or a
// prescribing verb shortly before it in the same sentence ("se inicia hierro").
bool shows_medicine(const ReviewText& text, std::size_t first, std::size_t end);

// The word after the number that starts at word `first` (1,2 is one number).
std::size_t number_end(const ReviewText& text, std::size_t first);

// The word of the value that follows a name ending before word `end`: a number right after
// it or after "de" (potasio 3,5; potasio de 6,8).
std::optional<std::size_t> value_after(const ReviewText& text, std::size_t end);

// Whether the number at word `value` is a dose: a dose unit or form follows it (calcio
// 600 mg), not a concentration (calcio 9,5 mg/dL).
bool is_dose_value(const ReviewText& text, std::size_t value);

// Whether words [first, end) name a measured value: a value follows, or it is named as
// measured.
bool shows_lab_value(const ReviewText& text, std::size_t first, std::size_t end);

// Whether words [first, end) are named as a measured level: "sérico" and the like after
// them, or "niveles de" and the like before them (niveles de ácido valproico).
bool named_as_measured(const ReviewText& text, std::size_t first, std::size_t end);

// Whether "en" and a sample (en sangre, en orina) follow word `end` - 1.
bool measured_in_sample_after(const ReviewText& text, std::size_t end);

// Whether a substance's name ending at word `end` is reported as measured: a result
// (etanol negativo) or the sample (etanol en sangre) after it. A germ is so reported too
// (Helicobacter pylori positivo) and stays a germ.
bool reported_as_measured(const ReviewText& text, std::size_t end);

// Whether the word at `first` is what a test named before it found (prueba de drogas en
// orina positiva para cannabinoides): the test's result, no medicine given nor exam.
bool found_by_named_test(const ReviewText& text, std::size_t first);

// Whether the word at `first` is a nutrient of a diet (dieta baja en sodio y potasio,
// restricción de sodio, alimentos ricos en hierro), neither given nor measured.
bool named_in_diet(const ReviewText& text, std::size_t first);

// Whether a level's rating follows word `end` - 1 (estradiol bajo, vitamina D normal).
bool reported_level_after(const ReviewText& text, std::size_t end);

// Lab values that a note names without a number (se le sube el sodio).
bool is_bare_lab_word(std::string_view folded);

// Whether the disease named by words [first, end) is used in its everyday sense: anger in
// "me da rabia", "qué rabia"; a drop in "una gota de agua" (gota and cólera are diseases
// only after a word that reports one: crisis de gota); the manoeuvre of an EEG report in
// hiperventilación.
bool is_everyday_disease_use(const ReviewText& text, std::size_t first, std::size_t end);

// Whether a name that is also a test (VIH, vitamina B12) is the test at words [first, end):
// asked for earlier in the sentence (se solicitan VDRL, VIH; prueba de VIH) or reported
// negative after (VIH no reactivo).
bool requested_as_test(const ReviewText& text, std::size_t first, std::size_t end);

}  // namespace talmora::text
