/*
 * Builds the term index from the embedded word lists: it splits their texts into lines, gathers
 * them in a TermLists and passes that to the overload of build_term_index that takes one. Resident
 * pages of list texts are released only afterwards, because building the index still reads them.
 */
#include "talmora/base/resident_pages.hpp"
#include "talmora/text/terms/term_index.hpp"
#include "talmora/text/terms/term_lists.hpp"

namespace talmora::text {

TermIndex build_term_index() {
  const auto lists = term_lists();
  // List numbers start at 1 while the container starts at 0, so lines(13) reads lists[12].
  // Reordering term_lists() would silently put words under the wrong field.
  auto lines = [&lists](std::size_t number) { return list_lines(lists[number - 1].text); };
  TermLists embedded{
      .body_parts = lines(1),
      .official_diseases = lines(2),
      .official_exams = lines(3),
      .official_procedures = lines(4),
      .medicine_brands = lines(5),
      .exam_pairs = lines(6),
      .drug_pairs = lines(7),
      .anatomy = lines(8),
      .dictated_anatomy = lines(9),
      .diseases = lines(10),
      .exams = lines(11),
      .procedures = lines(12),
      .active_principles = lines(13),
      .common_medicines = lines(14),
      .everyday_medicines = list_lines(everyday_medicine_names().text),
      .same_substances = list_lines(same_substance_names().text),
      .plurals = list_lines(clinical_plurals().text),
      .value_exams = list_lines(value_exam_symbols().text),
      .organisms = list_lines(organism_names().text),
  };
  TermIndex index = build_term_index(embedded);
  // The index holds what it needs of the lists; their pages need not stay resident.
  for (const auto& list : lists) base::release_resident_pages(list.text);
  for (const auto& list : {everyday_medicine_names(), same_substance_names(), clinical_plurals(),
                           value_exam_symbols()}) {
    base::release_resident_pages(list.text);
  }
  return index;
}

}  // namespace talmora::text
