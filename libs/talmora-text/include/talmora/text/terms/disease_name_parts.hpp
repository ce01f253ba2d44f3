#pragma once
// The parts after a disease's head that complete its classified name: the organism that
// causes it (neumonía por Streptococcus pneumoniae, infección por virus del papiloma
// humano), the cells a tumour is made of (carcinoma de células escamosas) and the person it
// is named after (tiroiditis de Hashimoto).

#include <cstddef>
#include <string_view>

#include "talmora/text/terms/review_text.hpp"

namespace talmora::text {

// A tumour named by its kind: "cáncer", "neoplasia", "tumor" or a word in -oma (carcinoma,
// adenocarcinoma, sarcoma, linfoma); `folded` as ReviewWord::folded.
bool is_tumour_head(std::string_view folded);

// Whether the folded word, singular or plural, names a tumour by its histology that no
// disease list holds (adenoma, lipoma, meningioma), from lists/tumores_por_histologia.txt.
bool is_histology_tumour(std::string_view folded);

// How many words from word i on name an organism, joined to the words before it; 0 if
// none: a genus and its species (Staphylococcus aureus), a genus by its Latin ending
// (Salmonella), a germ by its Spanish ending (neumococo, rotavirus), "virus" with its name
// (virus del papiloma humano, virus C) or a virus by its abbreviation (VIH, SARS-CoV-2).
std::size_t organism_words(const ReviewText& text, std::size_t i);

// How many words from word i on say which cells a tumour is made of: "de células" and their
// kind (de células escamosas, de células B grandes, de células no pequeñas); 0 if none.
std::size_t cell_type_words(const ReviewText& text, std::size_t i);

// Whether the folded word is an adjective of the age or the fever a disease comes with:
// juvenil, infantil, senil, febril.
bool is_onset_adjective(std::string_view folded);

// Whether the word is an adjective by which histology classes a tumour that the general
// adjective rules miss: epidermoide, neuroendocrino, infiltrante, infantil.
bool is_histology_adjective(const ReviewWord& word);

// How many words from word i on classify a disease in a phrase of its own: its degree by an
// ordinal or its histological grade (de segundo grado, de alto grado) or its age of onset (de
// inicio tardío); "in situ" after a tumour. 0 if none. Where it came from (sepsis de origen
// urinario) is no part of its name.
std::size_t classifying_phrase_words(const ReviewText& text, std::size_t i);

// Whether the written word, or its part before a hyphen, is a name of the eponym list
// (Hashimoto, Henoch-Schönlein).
bool is_listed_eponym(std::string_view written);

// How many words from word i on name the person a disease is named after: "de" and names of
// the eponym list (de Hashimoto, de von Willebrand); 0 if none. A name no list holds may be a
// person's (depresión de Ana Pérez) and is left out.
std::size_t eponym_words(const ReviewText& text, std::size_t i);

}  // namespace talmora::text
