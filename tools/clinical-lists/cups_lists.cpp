#include "cups_lists.hpp"

#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include "talmora/base/unicode.hpp"
#include "words.hpp"

namespace clinical_lists {
namespace {

// Longer names are descriptions for billing, not what a physician dictates.
constexpr std::size_t kMaxExamWords = 4;
constexpr std::size_t kMaxProcedureWords = 3;

// The chapter number of a CUPS row ("CapItulo 15 IMAGENOLOGIA"); 0 for the annexes.
int chapter_of(const std::string& description) {
  static const std::regex kChapter(R"(^Cap\S*\s+(\d+))");
  std::smatch m;
  if (!std::regex_search(description, m, kChapter)) return 0;
  return std::stoi(m[1].str());
}

bool ends_with(std::string_view word, std::string_view tail) {
  return word.ends_with(tail);
}

// A first word that names a measurement, a recording or an image: an exam, not an
// intervention, in the chapters that mix both.
bool is_exam_word(const std::string& word) {
  static const std::set<std::string> kWords{"prueba",
                                            "estudio",
                                            "medición",
                                            "registro",
                                            "test",
                                            "potenciales",
                                            "curva",
                                            "perfil",
                                            "audiometría",
                                            "electrocardiograma",
                                            "electroencefalograma",
                                            "electromiografía",
                                            "ecocardiograma",
                                            "holter",
                                            "monitoreo",
                                            "monitorización",
                                            "gammagrafía",
                                            "tomografía",
                                            "resonancia",
                                            "radiografía",
                                            "ecografía",
                                            "urodinamia",
                                            "cistometría",
                                            "polisomnografía",
                                            "espirometría",
                                            "oximetría",
                                            "capnografía",
                                            "biometría",
                                            "paquimetría",
                                            "campimetría",
                                            "tonometría",
                                            "topografía",
                                            "valoración",
                                            "evaluación",
                                            "emisiones",
                                            "inmitancia",
                                            "logoaudiometría",
                                            "impedanciometría"};
  return kWords.count(word) != 0 || ends_with(word, "grafía") || ends_with(word, "grama") ||
         ends_with(word, "metría");
}

bool is_plural_head(const std::string& word) {
  return word.size() > 3 && word.back() == 's' && !ends_with(word, "is") &&
         !ends_with(word, "us") && !ends_with(word, "ps");
}

// Trailing words of method and automation that a physician does not dictate.
void cut_trailing_qualifiers(std::vector<std::string>& words) {
  static const std::set<std::string> kQualifiers{"semiautomatizado",
                                                 "semiautomatizada",
                                                 "automatizado",
                                                 "automatizada",
                                                 "manual",
                                                 "o",
                                                 "y",
                                                 "cuantitativo",
                                                 "cuantitativa",
                                                 "cualitativo",
                                                 "cualitativa",
                                                 "semicuantitativo",
                                                 "semicuantitativa",
                                                 "i",
                                                 "ii",
                                                 "iii",
                                                 "iv",
                                                 "v",
                                                 "de",
                                                 "en",
                                                 "por",
                                                 "con",
                                                 "del",
                                                 "sin",
                                                 "vía",
                                                 "la",
                                                 "el"};
  while (words.size() > 1 && kQualifiers.count(words.back()) != 0) words.pop_back();
}

// Names that are not dictated as exams or procedures: consultations, care, administration.
bool is_service_name(const std::string& first) {
  static const std::set<std::string> kFirst{
      "consulta",       "interconsulta", "asistencia",   "atención",    "entrega",
      "educación",      "vinculación",   "gestión",      "visita",      "participación",
      "procedimientos", "procedimiento", "otros",        "otras",       "otro",
      "otra",           "servicio",      "servicios",    "seguimiento", "información",
      "acompañamiento", "orientación",   "canalización", "cuidado",     "concepto",
      "certificación",  "suministro",    "transporte",   "traslado",    "internación",
      "estancia",       "sala",          "unidad",       "valor",       "paquete"};
  return kFirst.count(first) != 0;
}

// The words of a CUPS name in list form: lower case, notes in brackets or parentheses
// dropped, hyphens as spaces.
std::vector<std::string> name_words(const std::string& raw) {
  static const std::regex kNotes(R"(\[[^\]]*\]|\([^)]*\))");
  std::string name = std::regex_replace(lower(raw), kNotes, " ");
  for (char& c : name) {
    if (c == '-') c = ' ';
  }
  return split(name);
}

// alfa 1 antitripsina, beta 2 microglobulina, glucosa 6 fosfato deshidrogenasa: the one-digit
// locant of a compound's name as its second word, the name going on after it; not a name
// the CUPS writes with what is measured of it last (proteinasa 3 anticuerpos).
bool is_locant(const std::vector<std::string>& words) {
  static const std::set<std::string> kMeasuredLast{"anticuerpos", "antígeno", "actividad"};
  return words.size() >= 3 && words[1].size() == 1 && words[1][0] >= '1' && words[1][0] <= '9' &&
         kMeasuredLast.count(words.back()) == 0;
}

// `words` in list form, or empty: qualifiers of method cut, at most `max_words` words of
// letters only.
std::string clean_name(std::vector<std::string> words, std::size_t max_words) {
  cut_trailing_qualifiers(words);
  if (words.empty() || words.size() > max_words) return {};
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!is_spanish_letters(words[i]) && !(i == 1 && is_locant(words))) return {};
  }
  if (is_service_name(words.front()) || is_plural_head(words.front())) return {};
  static const std::set<std::string> kBadEdges{"de",  "del", "y",   "o", "en",   "con",
                                               "la",  "el",  "por", "a", "al",   "las",
                                               "los", "sin", "e",   "u", "para", "vía"};
  if (kBadEdges.count(words.front()) != 0 || kBadEdges.count(words.back()) != 0) return {};
  return join(words);
}

// The head a physician dictates of a long CUPS name: the words before the first word that
// starts a method, a sample or an alternative ("colinesterasa sérica en eritrocitos",
// "orquidopexia con destorsión de testículo"), without the technique's adjective
// ("tomografía computada de tórax"), and of a head with its complement only that
// complement ("tomografía de tórax de alta resolución"). Empty when that is the name.
std::vector<std::string> dictated_head(const std::vector<std::string>& words) {
  static const std::set<std::string> kCutWords{
      "en", "con", "por", "mediante", "como",   "para", "cada",   "pre",
      "y",  "o",   "u",   "sin",      "dentro", "bajo", "guiada", "guiado"};
  static const std::set<std::string> kTechnique{"computada", "computarizada", "axial", "simple"};
  std::vector<std::string> head;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0 && kCutWords.count(words[i]) != 0) break;
    if (i == 1 && kTechnique.count(words[i]) != 0) continue;
    head.push_back(words[i]);
  }
  // head de [la] complemento: the complement's own complements go
  if (head.size() > 3 && head[1] == "de") {
    const bool article = head[2] == "la" || head[2] == "los" || head[2] == "las";
    const std::size_t keep = article ? 4 : 3;
    for (std::size_t i = keep; i < head.size(); ++i) {
      if (head[i] == "de" || head[i] == "del") {
        head.resize(i);
        break;
      }
    }
  }
  if (head == words) return {};
  // CUPS names some tests organism first ("chlamydia identificación"): not dictated so.
  static const std::set<std::string> kReversedTails{"identificación", "tipificación",
                                                    "serotipificación", "test"};
  if (kReversedTails.count(head.back()) != 0) return {};
  // A lone word is an exam or a procedure only by its ending (colinesterasa,
  // orquidopexia): a lone analyte may be a medicine (fluoxetina en suero) or say nothing
  // (estudio, difusión).
  static const std::vector<std::string> kLoneEndings{"asa",    "pexia",  "tomía",   "plastia",
                                                     "scopia", "rrafia", "centesis"};
  if (head.size() == 1 &&
      (head.front().size() < 8 ||
       std::none_of(kLoneEndings.begin(), kLoneEndings.end(),
                    [&](const std::string& e) { return ends_with(head.front(), e); }))) {
    return {};
  }
  return head;
}

// Files a cleaned name of a row of `chapter` as an exam or a procedure. Of the heads of long
// names only a procedure's own word is kept (orquidopexia): the others are short names of
// interventions seldom dictated that way, and each entry costs the index time to build.
void add_name(const std::string& cleaned, bool head, int chapter, const AccentRestorer& accents,
              const SpellingVotes& votes, std::set<std::string>& exams,
              std::set<std::string>& procedures) {
  const std::string name = accents.text(cleaned, &votes);
  const std::vector<std::string> words = split(name);
  if (std::any_of(words.begin(), words.end(), [&accents](const std::string& w) {
        return accents.dictionary().is_glued_typo(w);
      })) {
    return;
  }
  const std::string& first = words.front();
  const bool exam_chapter = chapter == 15 || chapter == 17;
  const bool mixed_chapter = chapter == 16 || chapter == 19 || chapter == 22;
  if (exam_chapter || (mixed_chapter && is_exam_word(first))) {
    exams.insert(name);
    // The bare name of a technique is dictated alone (aberrometría ocular).
    if (is_exam_word(first) && first.size() > 8 && first != name &&
        (ends_with(first, "grafía") || ends_with(first, "metría") || ends_with(first, "grama"))) {
      exams.insert(first);
    }
  } else if (words.size() <= (head ? 1 : kMaxProcedureWords)) {
    procedures.insert(name);
  }
}

// A procedure's head is dictated with "de" and what it is done on in at least this many
// names: the rarer ones are not heads physicians dictate that way.
constexpr int kMinHeadNames = 8;

// Heads of names that say how care is given, not an intervention on the body, those that also
// name a state a finding reports (dilatación de vía biliar, oclusión de arteria) and the one
// that also names the physical exam (exploración de abdomen).
bool is_care_head(const std::string& word) {
  static const std::set<std::string> kWords{
      "toma",          "aplicación", "inyección",   "administración", "terapia",    "régimen",
      "adaptación",    "obtención",  "aislamiento", "procesamiento",  "conversión", "control",
      "determinación", "corrección", "dilatación",  "oclusión",       "separación", "sección",
      "división",      "lisis",      "aspiración",  "reparo",         "exploración"};
  return kWords.count(word) != 0;
}

// The first words of the procedure names that "de" or "del" follows (resección de colon,
// drenaje de absceso), in at least kMinHeadNames names.
std::set<std::string> procedure_head_words(const CsvTable& cups, const AccentRestorer& accents,
                                           const SpellingVotes& votes) {
  const auto chapter_col = cups.column("Descripcion");
  std::map<std::string, int> counts;
  for (const auto& row : cups.rows) {
    if (!chapter_col || *chapter_col >= row.size()) continue;
    const int chapter = chapter_of(row[*chapter_col]);
    if (chapter == 0 || chapter == 15 || chapter == 17) continue;
    for (const auto col : {cups.column("Nombre"), cups.column("Extra_VII")}) {
      if (!col || *col >= row.size()) continue;
      const std::vector<std::string> words = name_words(row[*col]);
      if (words.size() >= 3 && (words[1] == "de" || words[1] == "del")) ++counts[words[0]];
    }
  }
  std::set<std::string> heads;
  for (const auto& [word, count] : counts) {
    if (count < kMinHeadNames || !is_spanish_letters(word) || is_plural_head(word) ||
        is_service_name(word) || is_exam_word(word)) {
      continue;
    }
    const std::string head = accents.text(word, &votes);
    if (!is_care_head(head) && !is_exam_word(head)) heads.insert(head);
  }
  return heads;
}

}  // namespace

SpellingVotes cups_spelling_votes(const CsvTable& cups) {
  SpellingVotes votes(false);
  for (const auto col : {cups.column("Nombre"), cups.column("Extra_VII"), cups.column("Extra_VIII"),
                         cups.column("Extra_IX")}) {
    if (!col) continue;
    for (const auto& row : cups.rows) {
      if (*col < row.size()) votes.add_text(row[*col]);
    }
  }
  return votes;
}

CupsLists build_cups_lists(const CsvTable& cups, const AccentRestorer& accents,
                           const SpellingVotes& votes) {
  const auto chapter_col = cups.column("Descripcion");
  const auto name_col = cups.column("Nombre");
  const auto category_col = cups.column("Extra_VII");

  std::set<std::string> exams;
  std::set<std::string> procedures;
  for (const auto& row : cups.rows) {
    if (!chapter_col || *chapter_col >= row.size()) continue;
    const int chapter = chapter_of(row[*chapter_col]);
    if (chapter == 0) continue;
    for (const auto col : {name_col, category_col}) {
      if (!col || *col >= row.size()) continue;
      const std::vector<std::string> words = name_words(row[*col]);
      const std::string full = clean_name(words, kMaxExamWords);
      if (!full.empty()) add_name(full, false, chapter, accents, votes, exams, procedures);
      const std::string head = clean_name(dictated_head(words), kMaxExamWords);
      if (!head.empty()) add_name(head, true, chapter, accents, votes, exams, procedures);
    }
  }
  for (const std::string& exam : exams) procedures.erase(exam);

  CupsLists lists;
  lists.exams.file_name = "examenes_cups.txt";
  lists.exams.header(
      "Exámenes de laboratorio clínico e imágenes diagnósticas de la CUPS (Clasificación Única "
      "de Procedimientos en Salud, Ministerio de Salud y Protección Social).",
      LineEnd::kLf);
  lists.exams.header(
      "Fuente: TablaReferencia_CUPS de SISPRO, capítulos 15 (imagenología) y 17 (laboratorio "
      "clínico) y las pruebas diagnósticas de los capítulos 16, 19 y 22; tabla pública de "
      "referencia (Ley 1712 de 2014), sin licencia abierta explícita.",
      LineEnd::kLf);
  lists.exams.header(
      "Regla: nombres de código y de categoría de hasta 4 palabras, en singular, sin notas "
      "entre paréntesis ni el método (manual, automatizado), de letras o con el localizador de "
      "una cifra de un compuesto como segunda palabra (alfa 1 antitripsina), y la cabeza que se "
      "dicta de los "
      "nombres largos: las palabras antes de la muestra, el método o la alternativa (en, con, "
      "por, o), sin el adjetivo de la técnica (computada) y con un solo complemento.",
      LineEnd::kLf);
  for (const std::string& name : exams) lists.exams.entry(name, LineEnd::kLf);

  lists.procedures.file_name = "procedimientos_cups.txt";
  lists.procedures.header(
      "Procedimientos médicos y quirúrgicos de la CUPS (Clasificación Única de Procedimientos "
      "en Salud, Ministerio de Salud y Protección Social).",
      LineEnd::kLf);
  lists.procedures.header(
      "Fuente: TablaReferencia_CUPS de SISPRO, capítulos 01 a 24 salvo los exámenes; sin los "
      "anexos técnicos ni consultas y atenciones; tabla pública de referencia (Ley 1712 de 2014), "
      "sin licencia abierta explícita.",
      LineEnd::kLf);
  lists.procedures.header(
      "Regla: nombres de código y de categoría de hasta 3 palabras, en singular, sin notas "
      "entre paréntesis, y de los nombres largos la palabra del procedimiento que los encabeza "
      "(orquidopexia).",
      LineEnd::kLf);
  for (const std::string& name : procedures) lists.procedures.entry(name, LineEnd::kLf);

  lists.procedure_heads.file_name = "cabezas_de_procedimiento.txt";
  lists.procedure_heads.header(
      "Sustantivos que encabezan los nombres de procedimientos de la CUPS seguidos de «de» y lo "
      "que se interviene (resección de colon, drenaje de absceso hepático): con una parte del "
      "cuerpo o una enfermedad tras «de», nombran un procedimiento.",
      LineEnd::kLf);
  lists.procedure_heads.header(
      "Fuente: TablaReferencia_CUPS de SISPRO, capítulos 01 a 24 salvo los exámenes (15 y 17); "
      "tabla pública de referencia (Ley 1712 de 2014), sin licencia abierta explícita.",
      LineEnd::kLf);
  lists.procedure_heads.header(
      "Regla: la primera palabra de los nombres de código y de categoría cuya segunda palabra es "
      "«de» o «del», en al menos 8 nombres, en singular; sin las de consultas y atenciones, las "
      "de exámenes, las que dicen cómo se da un cuidado (toma, aplicación, inyección, control) ni "
      "las que nombran también un estado que informa un hallazgo (dilatación, oclusión) o el "
      "examen físico (exploración).",
      LineEnd::kLf);
  for (const std::string& head : procedure_head_words(cups, accents, votes)) {
    lists.procedure_heads.entry(head, LineEnd::kLf);
  }
  return lists;
}

}  // namespace clinical_lists
