#pragma once
// The words that complete a finding's name after the listed term: otitis media + aguda,
// epilepsia + focal, resonancia magnética + cerebral, tomografía + de abdomen contrastada.

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "talmora/text/terms/review_text.hpp"
#include "talmora/text/terms/term_index.hpp"
#include "talmora/text/terms/term_kind.hpp"

namespace talmora::text {

// How many words from `end` on belong to the term of kind `kind` that starts at word
// `first` and ends there: only spaces between them, each a qualifier of
// lists/calificativos_clinicos.txt or an anatomical adjective (cerebral, oral); for an exam
// or a procedure also a side (derecha), an adjective agreeing with its head (audiometría
// tonal) and "de" or "del" and a body part (radiografía de muñeca). A medicine takes only
// the origin of a biologic (inmunoglobulina humana) and its salt, preparation or release
// (diclofenaco sódico, insulina NPH); body parts take none.
std::size_t qualifier_words(const TermIndex& index, const ReviewText& text, std::size_t first,
                            std::size_t end, TermKind kind);

// The words naming a hormone's chain at word i (fracción beta, subunidad alfa), which make
// the hormone the exam that measures it (gonadotropina coriónica humana fracción beta), or 0.
std::size_t hormone_chain_words(const ReviewText& text, std::size_t i);

// The number of words of the longest listed term of one of `kinds` that starts at word i (up
// to three words), or 0.
std::size_t listed_term_words(const TermIndex& index, const ReviewText& text, std::size_t i,
                              std::initializer_list<TermKind> kinds);

// Whether words [first + 1, end) of a finding already name its site (dolor abdominal,
// trombosis venosa profunda): a further site says where in it and is left out of the name.
bool names_site(const TermIndex& index, const ReviewText& text, std::size_t first, std::size_t end);

// Makes one term of kind `kind` of words [first, end) and the qualifiers that follow them,
// taking in the candidates inside; false, and nothing changed, when a candidate other than a
// body part reaches out of them. Keeps the candidates in word order.
bool join_as_term(const TermIndex& index, const ReviewText& text,
                  std::vector<TermCandidate>& candidates, std::size_t first, std::size_t end,
                  TermKind kind);

}  // namespace talmora::text
