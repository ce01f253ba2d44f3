/*
 * Supplies a small, fixed set of term lists and one shared index built from them, so that expected
 * findings do not depend on the full word lists. The entries are chosen to meet particular rules:
 * terms present in two lists, a short term inside a longer one, and lines with a tab. Adding an
 * entry can therefore alter the findings or look-alikes of an existing test.
 */
#include "term_fixture.hpp"

namespace talmora::text::testing {

TermLists fixture_lists() {
  // Designated initialisers must follow the order in which TermLists declares its fields.
  // hidralazina and Doxa stand only in drug_pairs, yet reviews find them, so names from a pair
  // count as terms too. hidroxicloroquina is no look-alike of hidralazina: 17 characters against
  // 11 exceeds the permitted difference of four.
  return TermLists{
      .body_parts = {"radio",
                     "iris",
                     "mama",
                     "mamas",
                     "ano",
                     "anos",
                     "frente",
                     "dedo",
                     "pie",
                     "mano",
                     "brazo",
                     "hígado",
                     "disco",
                     "ligamento",
                     "cúbito",
                     "anexo",
                     "ingles",
                     "cerebro",
                     "pelvis",
                     "pulmón",
                     "septum",
                     "vértebra lumbar",
                     "arteria hepática",
                     "arteria meníngea media",
                     "vena cava inferior",
                     "falange distal",
                     "ligamento lateral",
                     "tejido blando",
                     "pares craneales",
                     "costilla cervical",
                     "abductor corto del pulgar\tnota"},
      .official_diseases = {"costilla cervical", "dolor"},
      .official_exams = {"aberrometría"},
      .official_procedures = {"ablación de pestañas"},
      .medicine_brands = {"Abalam", "Abalpin\tamlodipino"},
      .exam_pairs = {"colonoscopia\tcolposcopia", "sin tabulador"},
      .drug_pairs = {"hidralazina\thidroxizina", "Doxa\tDoxy"},
      .anatomy = {"tronco encefálico"},
      .dictated_anatomy = {"hipocondrio derecho"},
      .diseases = {"hipertensión", "hipertensión arterial", "hepatitis B", "fisura"},
      .exams = {"albúmina", "electrolitos", "hepatitis B", "cuadro hemático", "colonoscopia",
                "colposcopia"},
      .procedures = {"endoscopia de vías digestivas altas"},
      .active_principles = {"albúmina", "electrolitos", "abacavir zidovudina lamivudina",
                            "amitriptilina y sicolepticos", "metformina mas linagliptina",
                            "cefadroxilo monohidrato", "acetato de aluminio", "ferroso fumarato",
                            "ferroso sulfato", "sodio", "potasio", "cloruro de sodio",
                            "paracetamol", "hidroxicloroquina"},
      .common_medicines = {"acetaminofén", "dipirona"},
      .everyday_medicines = {},
      .same_substances = {},
      .plurals = {},
      .value_exams = {},
      .organisms = {},
  };
}

// Shared by all callers, and an index remembers look-alike answers between reviews; a test that
// needs that memory unfilled by earlier tests takes its own copy.
const TermIndex& fixture_index() {
  static const TermIndex index = build_term_index(fixture_lists());
  return index;
}

}  // namespace talmora::text::testing
