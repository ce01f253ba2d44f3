#include "talmora/text/terms/headed_procedures.hpp"

#include <algorithm>

#include "../pipeline/list_words.hpp"
#include "talmora/text/terms/anatomy_modifier.hpp"
#include "talmora/text/terms/term_vocabulary.hpp"
#include "talmora/text/terms/whole_term.hpp"

namespace talmora::embedded {
std::string_view list_cabezas_de_procedimiento();
}  // namespace talmora::embedded

namespace talmora::text {

namespace {

const ListWords& procedure_head_words() {
  static const ListWords words(embedded::list_cabezas_de_procedimiento());
  return words;
}

bool is_operated_part_de(const std::string& folded) {
  return folded == "de" || folded == "del";
}

bool is_operated_part_article(const std::string& folded) {
  return folded == "la" || folded == "el" || folded == "los" || folded == "las";
}

// The end of the body part, or with `diseases` of the disease too, operated on or examined that
// "de" at word `de` introduces, or `de` for none: ganglio cervical, absceso hepático, fractura
// de radio distal.
std::size_t operated_part_end(const ReviewText& text, const std::vector<TermCandidate>& candidates,
                              std::size_t de, bool diseases) {
  std::size_t object = de + 1;
  if (object < text.size() && text.adjacent(object) && text.folded(de) == "de" &&
      is_operated_part_article(text.folded(object))) {
    ++object;
  }
  if (object >= text.size() || !text.adjacent(object) || !text.adjacent(de)) return de;
  const auto inner = candidate_covering(candidates, object);
  if (inner == candidates.end()) return de;
  const bool operated =
      (diseases && inner->kind == TermKind::kEnfermedad) || inner->kind == TermKind::kAnatomia;
  return operated && inner->first_word == object ? object + inner->word_count : de;
}

}  // namespace

void add_headed_procedures(const TermIndex& index, const ReviewText& text,
                           std::vector<TermCandidate>& candidates) {
  const ListWords& heads = procedure_head_words();
  // where an exam or a procedure starts; a term made at p changes no candidate after it
  std::vector<bool> named_start(text.size(), false);
  for (const TermCandidate& c : candidates) {
    if (c.kind == TermKind::kProcedimiento || c.kind == TermKind::kExamen) {
      named_start[c.first_word] = true;
    }
  }
  for (std::size_t p = 0; p + 1 < text.size(); ++p) {
    if (!named_start[p] && (!heads.may_hold(text.folded(p)) || !heads.contains(text.folded(p)))) {
      continue;
    }
    const auto covering = candidate_covering(candidates, p);
    std::size_t named_end = p + 1;
    TermKind kind = TermKind::kProcedimiento;
    if (covering != candidates.end()) {
      // biopsia excisional, a listed procedure or exam: what it is done on may still follow
      // (ecografía de ganglio cervical)
      kind = covering->kind;
      if (covering->first_word != p ||
          (kind != TermKind::kProcedimiento && kind != TermKind::kExamen)) {
        continue;
      }
      named_end = p + covering->word_count;
    } else if (!heads.contains(text.folded(p))) {
      continue;
    }
    // a listed term has its qualifiers already
    std::size_t end = covering != candidates.end()
                          ? named_end
                          : named_end + qualifier_words(index, text, p, named_end, kind);
    // bloqueo subaracnoideo, revisión uterina: a head with the part's adjective after it
    bool operated = covering == candidates.end() && end > named_end &&
                    !LATERALITY_WORDS.contains(text.folded(named_end)) &&
                    is_anatomy_modifier(index, text.folded(named_end), false);
    for (std::size_t w = named_end; w < end; ++w) {
      operated = operated || is_operated_part_de(text.folded(w));
    }
    if (end < text.size() && text.adjacent(end) && is_operated_part_de(text.folded(end))) {
      if (const std::size_t part =
              operated_part_end(text, candidates, end, kind == TermKind::kProcedimiento);
          part > end) {
        end = part;
        operated = true;
      }
    }
    if (!operated || (covering != candidates.end() && end == named_end)) continue;
    if (covering != candidates.end() && end <= p + covering->word_count) continue;
    if (join_as_term(index, text, candidates, p, end, kind)) {
      const auto made = std::find_if(candidates.begin(), candidates.end(),
                                     [&](const auto& c) { return c.first_word == p; });
      p += made->word_count - 1;
    }
  }
}

}  // namespace talmora::text
