#include "disease_list.hpp"

#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include "words.hpp"

namespace clinical_lists {
namespace {

// Chapters of external causes (V01-Y98) and of contact with health services (Z00-Z99)
// name events and circumstances, not diseases a physician dictates as a diagnosis.
bool is_disease_code(const std::string& code) {
  return !code.empty() && code[0] >= 'A' && code[0] <= 'T';
}

// Longer names describe a code, not a diagnosis a physician dictates.
constexpr std::size_t kMaxDiseaseWords = 4;
// Up to this many words a name is still one diagnosis when it joins no second condition and
// names no class (long_name_is_one_diagnosis).
constexpr std::size_t kMaxLongDiseaseWords = 7;

// síndrome de dificultad respiratoria del recién nacido, anemia por deficiencia de hierro,
// bloqueo auriculoventricular de primer grado: a long name is one diagnosis unless it joins a
// second condition or a place (y, con, en), says what caused it from outside (debida a,
// inducida por), names a class (otros, a plural head: afecciones, adherencias) or the care
// of a mother (atención materna por).
bool long_name_is_one_diagnosis(const std::vector<std::string>& words) {
  static const std::set<std::string> kJoinWords{"y",           "e",
                                                "o",           "u",
                                                "con",         "sin",
                                                "en",          "a",
                                                "al",          "que",
                                                "para",        "debida",
                                                "debidas",     "debido",
                                                "debidos",     "inducida",
                                                "inducidas",   "inducido",
                                                "inducidos",   "otro",
                                                "otros",       "otra",
                                                "otras",       "ambos",
                                                "ambas",       "parte",
                                                "partes",      "nivel",
                                                "consecutiva", "consecutivas",
                                                "consecutivo", "consecutivos",
                                                "cualquier",   "mixto",
                                                "mixtos",      "mixta",
                                                "mixtas",      "secundaria",
                                                "secundarias", "secundario",
                                                "secundarios", "atencion"};
  for (const std::string& word : words) {
    if (kJoinWords.count(plain_key(word)) != 0) return false;
  }
  const std::string head = plain_key(words.front());
  return !head.ends_with('s') || head.ends_with("is") || head.ends_with("us");
}

// Cuts the stock qualifiers of the classification ("otros", "no especificado", "sin otra
// especificación", "no clasificados en otra parte", notes in brackets) from a lower-case
// name; empty when nothing dictable is left.
std::string short_name(std::string name) {
  static const std::regex kNotes(R"(\[[^\]]*\]|\([^)]*\))");
  name = std::regex_replace(name, kNotes, " ");
  static const std::regex kQualifiers(
      R"((,?\s+(y\s+(el|la|los|las)\s+)?no\s+especificad[oa]s?.*$)|)"
      R"((,?\s+(y\s+(el|la|los|las)\s+)?sin\s+otra\s+especificacion.*$)|)"
      R"((,?\s+no\s+clasificad[oa]s?\s+en\s+otra\s+parte.*$)|)"
      R"((,?\s+de\s+otro\s+tipo.*$)|)"
      R"((,?\s+no\s+especificad[oa]s?\s+como\s+.*$)|)"
      R"((,?\s+de\s+(sitio|tipo|localizacion|parte)s?\s+no\s+especificad[oa]s?.*$)|)"
      R"((,?\s+especificad[oa]s?$))");
  name = std::regex_replace(name, kQualifiers, "");
  static const std::regex kLeading(R"(^\s*(otr[oa]s|otr[oa])\s+)");
  const bool was_other = std::regex_search(name, kLeading);
  name = std::regex_replace(name, kLeading, "");
  static const std::regex kForms(R"(^\s*(formas|tipos)\s+(especificad[oa]s\s+)?de\s+)");
  name = std::regex_replace(name, kForms, "");
  name = squeeze(name);
  // "Otras artropatías específicas" names a class; a plural head after "otros" is one.
  static const std::set<std::string> kSingularInS{"herpes", "diabetes", "caries",
                                                  "tabes",  "rabies",   "lues"};
  if (was_other) {
    const std::vector<std::string> head = split(name);
    if (!head.empty() && head.front().ends_with('s') && !head.front().ends_with("is") &&
        !head.front().ends_with("us") && kSingularInS.count(head.front()) == 0) {
      return {};
    }
  }
  while (!name.empty() && (name.back() == ',' || name.back() == '.')) name.pop_back();
  if (name.find(',') != std::string::npos || name.find(';') != std::string::npos ||
      name.find(':') != std::string::npos) {
    return {};
  }
  const std::vector<std::string> words = split(name);
  if (words.empty() || words.size() > kMaxLongDiseaseWords ||
      (words.size() > kMaxDiseaseWords && !long_name_is_one_diagnosis(words))) {
    return {};
  }
  // A bare symptom (dolor, fiebre, tos) or "problema" is in nearly every consultation and
  // names no diagnosis; the qualified forms (dolor torácico, fiebre reumática) stay.
  // The bare heads of a diagnosis (enfermedad, trastorno, complicación) are no diagnosis
  // either: "Enfermedad actual:", "sin complicaciones"; nor is a bare mass, which its site
  // or its description makes a finding (masa inguinal, masa dura).
  static const std::set<std::string> kGenericWords{
      "dolor",         "dolores",      "fiebre",         "tos",       "malestar",    "molestia",
      "molestias",     "sintoma",      "sintomas",       "problema",  "problemas",   "enfermedad",
      "enfermedades",  "complicacion", "complicaciones", "trastorno", "trastornos",  "anormalidad",
      "anormalidades", "alteracion",   "alteraciones",   "infeccion", "infecciones", "lesion",
      "lesiones",      "masa",         "masas"};
  if (words.size() == 1 && kGenericWords.count(plain_key(words.front())) != 0) return {};
  static const std::set<std::string> kBadEdges{"de", "del", "y", "o",  "en",  "con", "la",
                                               "el", "por", "a", "al", "las", "los", "sin"};
  if (kBadEdges.count(words.front()) != 0 || kBadEdges.count(words.back()) != 0) return {};
  for (const std::string& w : words) {
    if (!is_spanish_letters(plain_key(w)) && w != "-") return {};
  }
  return name;
}

bool ends_like_disease(const std::string& plain) {
  static const std::vector<std::string> kDiseaseEndings{
      "itis",   "osis",    "iasis",  "ismo",   "oma",     "algia",  "emia",
      "uria",   "patia",   "plasia", "trofia", "malacia", "plejia", "cefalia",
      "mielia", "megalia", "penia",  "rragia", "ectasia", "cele"};
  return std::any_of(kDiseaseEndings.begin(), kDiseaseEndings.end(),
                     [&](const std::string& e) { return plain.ends_with(e); });
}

// The other name a code gives in brackets ("laringitis obstructiva, aguda [crup]", "[vih]"),
// or empty. A lone word is a name only when it is short like an abbreviation or ends like
// a disease; classes ("[neoplasias]") and qualifiers ("[dorsal]") are not.
std::string bracket_name(const std::string& lower_name) {
  static const std::regex kBracket(R"(\[([^\]]*)\])");
  std::smatch m;
  if (!std::regex_search(lower_name, m, kBracket)) return {};
  const std::string name = short_name(squeeze(m[1].str()));
  const std::vector<std::string> words = split(name);
  if (words.empty()) return {};
  const std::string& head = words.front();
  const std::string plain = plain_key(head);
  if (plain.ends_with('s') && !plain.ends_with("is") && !plain.ends_with("us")) return {};
  if (words.size() > 1) return name;
  const bool disease_ending = ends_like_disease(plain) || plain.ends_with("ia");
  // an abbreviation ([vih], [crup]), but not an immunoglobulin class ([igm]), a lab value
  const bool abbreviation = plain.size() <= 4 && !plain.starts_with("ig");
  return (abbreviation || disease_ending) ? name : std::string{};
}

// enterocolitis necrotizante del feto y del recién nacido, hipotermia del recién nacido: a
// newborn's chart names the condition without its subject; empty when the name has none.
std::string without_newborn_subject(const std::string& lower_name) {
  static const std::regex kNewborn(
      R"(,?\s+(propi[oa]s?\s+)?(del\s+feto\s+y\s+del|en\s+el\s+feto\s+y\s+el|del|en\s+el)\s+)"
      R"(recien\s+nacido)");
  if (std::regex_search(lower_name, kNewborn)) {
    return squeeze(std::regex_replace(lower_name, kNewborn, " "));
  }
  // aspiración neonatal de meconio, hemorragia suprarrenal neonatal: the same subject as an
  // adjective. Left without it, a single word (coma, melena) is everyday or already listed,
  // and a name that joins a cause or a second condition is no longer one diagnosis.
  static const std::regex kNeonatal(R"(\s+neonatal(es)?\b)");
  if (!std::regex_search(lower_name, kNeonatal)) return {};
  const std::string without = short_name(std::regex_replace(lower_name, kNeonatal, ""));
  const std::vector<std::string> words = split(without);
  if (words.size() < 2 || !long_name_is_one_diagnosis(words)) return {};
  return without;
}

}  // namespace

ListFile build_disease_list(const CsvTable& cie10, const AccentRestorer& accents,
                            const SpellingVotes& votes,
                            const std::vector<std::string>& everyday_symptoms) {
  const auto code_col = cie10.column("Codigo");
  const auto name_col = cie10.column("Nombre");
  const auto category_col = cie10.column("Descripcion");
  std::set<std::string> names;
  for (const auto& row : cie10.rows) {
    if (!code_col || *code_col >= row.size() || !is_disease_code(row[*code_col])) continue;
    for (const auto col : {category_col, name_col}) {
      if (!col || *col >= row.size()) continue;
      const std::string name = short_name(lower(row[*col]));
      if (!name.empty()) names.insert(accents.text(name, &votes));
      if (const std::string newborn = without_newborn_subject(lower(row[*col])); !newborn.empty()) {
        if (const std::string short_newborn = short_name(newborn); !short_newborn.empty()) {
          names.insert(accents.text(short_newborn, &votes));
        }
      }
      const std::string other = bracket_name(lower(row[*col]));
      if (!other.empty()) names.insert(accents.text(other, &votes));
    }
  }
  // A one-word head that begins a name and ends like a disease (proteinuria aislada,
  // hidrocefalia adquirida del recién nacido) is dictated alone too; a body's structure in
  // -soma (cromosoma) is none.
  std::map<std::string, int> heads;
  for (const std::string& name : names) {
    const std::vector<std::string> words = split(name);
    if (words.size() > 1) ++heads[words.front()];
  }
  for (const auto& [head, count] : heads) {
    const std::string plain = plain_key(head);
    if (count >= 1 && ends_like_disease(plain) && !plain.ends_with("soma")) names.insert(head);
  }
  // enfermedad diverticular del intestino, enfermedad renal crónica: the head with the
  // adjective that classes it is dictated before the organ or the course it names
  std::set<std::string> classed;
  for (const std::string& name : names) {
    const std::vector<std::string> words = split(name);
    if (words.size() < 3 || words.front() != "enfermedad") continue;
    const std::string plain = plain_key(words[1]);
    static const std::set<std::string> kNotClasses{"de", "del", "por", "debida", "debido",
                                                   "en", "con", "sin", "y"};
    if (kNotClasses.count(plain) != 0) continue;
    classed.insert(words[0] + " " + words[1]);
  }
  names.insert(classed.begin(), classed.end());
  for (const std::string& word : everyday_symptoms) names.erase(word);
  ListFile list;
  list.file_name = "enfermedades_cie10.txt";
  list.header(
      "Nombres cortos de enfermedades de la tabla de referencia CIE-10 de SISPRO (Ministerio "
      "de Salud y Protección Social), como se dictan; de 1 a 4 palabras, o de 5 a 7 si el nombre "
      "es un solo diagnóstico (no une otra afección ni un sitio con y, con, en; no dice una causa "
      "externa con debida a o inducida por; no nombra una clase con otros o una cabeza en "
      "plural; no es atención materna), y el otro nombre que da un código entre corchetes.",
      LineEnd::kLf);
  list.header(
      "Fuente: TablaReferencia_CIE10, nombres de categoría y de código de los capítulos A00 a "
      "T98; tabla pública de referencia (Ley 1712 de 2014), sin licencia abierta explícita; "
      "texto CIE-10 de la OMS/OPS.",
      LineEnd::kLf);
  list.header(
      "Regla: se cortan los calificativos de la clasificación (otros, no especificado, sin "
      "otra especificación, notas entre corchetes) y se omiten los síntomas genéricos solos "
      "(dolor, fiebre, tos, malestar), problema y las cabezas solas de un diagnóstico "
      "(enfermedad, trastorno, complicación, anormalidad, alteración, infección, lesión, masa); "
      "un nombre cuyo sujeto es el feto o el recién nacido, también sin él (enterocolitis "
      "necrotizante), y uno que lo dice con neonatal, sin ese adjetivo si le quedan dos palabras "
      "o más (aspiración de meconio); "
      "la primera palabra de un nombre, con terminación de enfermedad (-itis, -osis, "
      "-patía, -uria, -cefalia, -penia, -cele...; no -soma), también sola, salvo si es un "
      "síntoma de palabra corriente de lists/sintomas_de_palabra_corriente.txt (temblor), que "
      "la revisión solo lee donde lo cuenta la historia; enfermedad con el adjetivo que la "
      "clasifica, que abre un nombre más largo, también sola (enfermedad diverticular); tildes y "
      "eñes "
      "restauradas "
      "con la "
      "grafía mayoritaria de la CUPS, el diccionario es_CO de Hunspell y las reglas de "
      "acentuación de los sufijos médicos.",
      LineEnd::kLf);
  for (const std::string& name : names) list.entry(name, LineEnd::kLf);
  return list;
}

std::vector<std::pair<std::string, std::string>> restored_cie10_names(const CsvTable& cie10,
                                                                      const AccentRestorer& accents,
                                                                      const SpellingVotes& votes) {
  std::vector<std::pair<std::string, std::string>> out;
  const auto code_col = cie10.column("Codigo");
  const auto name_col = cie10.column("Nombre");
  if (!code_col || !name_col) return out;
  for (const auto& row : cie10.rows) {
    if (*code_col >= row.size() || *name_col >= row.size()) continue;
    out.emplace_back(row[*code_col], accents.text(lower(row[*name_col]), &votes));
  }
  return out;
}

}  // namespace clinical_lists
