/*
 * Builds the anatomical names in stages that feed each other. Each hand-written structure becomes
 * an entry, and its first word usually becomes a head to look for. The CIE-10 and CUPS names are
 * then cut into words and boundary marks, and from each head a phrase grows over adjectives and
 * "de" complements while the word filters, the gender test and the length limit allow. Plurals are
 * added last, through a sorted set that removes duplicates and fixes the output order.
 */
#include "anatomy_list.hpp"

#include <set>

#include "talmora/base/unicode.hpp"
#include "words.hpp"

namespace clinical_lists {
namespace {

// Limits a phrase grown from a name, counting its head, "de" and article; hand-written structures
// are not measured against it. The list's first header line states the same 6, so the two change
// together.
constexpr std::size_t kMaxWords = 6;

bool has_adjective_ending(const std::string& w) {
  // Relational adjectives (hepática, femoral, poplíteo, superior); participles and
  // qualities (fisurado, velloso) describe a state, not a place.
  static const char* const kEndings[] = {"al",   "ar",   "ico",  "ica",  "ino",  "ina",  "eo",
                                         "ea",   "ior",  "iano", "iana", "ideo", "idea", "orio",
                                         "oria", "ides", "ial",  "ular", "ente"};
  // Length is counted in characters because an accented letter takes two bytes in UTF-8. The
  // -mente test is needed because the ending "ente" would otherwise admit adverbs such as
  // anteriormente.
  if (talmora::base::count_chars(w) < 5 || w.ends_with("mente")) return false;
  for (const char* e : kEndings) {
    if (w.ends_with(e)) return true;
  }
  return false;
}

// Adjectives of disease, injury or extent, which end an anatomical name.
bool is_clinical_adjective(const std::string& w) {
  // Matching is exact, so each gender has its own entry and accents must already be restored:
  // "cronica" would miss the set, pass the -ica ending and join a place name. Words such as
  // bilateral and crónico have relational endings, so the ending test alone cannot stop them.
  static const std::set<std::string> kWords{
      "maligno",       "maligna",         "benigno",         "benigna",        "agudo",
      "aguda",         "crónico",         "crónica",         "congénito",      "congénita",
      "traumático",    "traumática",      "primario",        "primaria",       "secundario",
      "secundaria",    "especificado",    "especificada",    "abierto",        "abierta",
      "cerrado",       "cerrada",         "completo",        "completa",       "incompleto",
      "incompleta",    "parcial",         "total",           "simple",         "compuesto",
      "compuesta",     "desplazado",      "desplazada",      "ulcerado",       "ulcerada",
      "infectado",     "infectada",       "normal",          "anormal",        "múltiple",
      "múltiples",     "derecho",         "derecha",         "izquierdo",      "izquierda",
      "bilateral",     "unilateral",      "ambos",           "ambas",          "lesionado",
      "lesionada",     "afectado",        "afectada",        "asociado",       "asociada",
      "debido",        "debida",          "causado",         "causada",        "localizado",
      "localizada",    "generalizado",    "generalizada",    "recurrente",     "persistente",
      "residual",      "inflamatoria",    "inflamatorio",    "quirúrgico",     "quirúrgica",
      "diagnóstico",   "diagnóstica",     "terapéutico",     "terapéutica",    "radical",
      "modificada",    "ampliada",        "guiado",          "guiada",         "asistido",
      "asistida",      "intraoperatorio", "intraoperatoria", "endoscópico",    "endoscópica",
      "laparoscópico", "laparoscópica",   "percutáneo",      "percutánea",     "externo",
      "externa",       "interno",         "interna",         "mayor",          "menor",
      "tipo",          "nuevo",           "nueva",           "fetal",          "materno",
      "materna",       "neonatal",        "selectiva",       "selectivo",      "simultáneo",
      "simultánea",    "secuencial",      "contrastado",     "contrastada",    "dinámico",
      "dinámica",      "funcional",       "ambulatorio",     "ambulatoria",    "hospitalario",
      "hospitalaria",  "protésico",       "protésica",       "protésico",      "transitorio",
      "transitoria",   "alérgico",        "alérgica",        "bacteriano",     "bacteriana",
      "viral",         "tóxico",          "tóxica",          "sintomático",    "sintomática",
      "anatómico",     "anatómica",       "radiológico",     "radiológica",    "clínico",
      "clínica",       "estético",        "estética",        "reconstructiva", "reconstructivo",
      "accidental",    "intencional",     "obstétrica",      "obstétrico",     "patológico",
      "patológica",    "postoperatorio",  "postoperatoria",  "posoperatorio",  "posoperatoria",
      "mecánico",      "mecánica",        "eléctrico",       "eléctrica",      "química",
      "químico",       "térmico",         "térmica",         "similar",        "regular",
      "irregular",     "lineal",          "especial",        "artificial",     "vegetal",
      "animal",        "sanguínea",       "sanguíneo",       "arterial",       "venoso",
      "venosa",        "valvular",        "cardíaca"};
  return kWords.count(w) != 0;
}

}  // namespace

ListFile build_anatomy_list(const std::vector<std::string>& structures,
                            const std::vector<std::string>& names) {
  // Heads that also name a procedure or an object (sutura de piel, anillo gástrico) count
  // only in the hand-written structures.
  static const std::set<std::string> kHandOnlyHeads{"sutura", "anillo", "cúpula", "ventana"};
  std::set<std::string> heads;
  std::set<std::string> entries;
  // Must finish before the names are read, because a head from the last structure can start or
  // complete a phrase in the first name.
  for (const std::string& s : structures) {
    const std::vector<std::string> words = split(s);
    if (words.empty()) continue;
    if (kHandOnlyHeads.count(words.front()) == 0) heads.insert(words.front());
    entries.insert(s);
  }
  static const std::set<std::string> kArticles{"la", "los", "las", "el"};
  for (const std::string& name : names) {
    std::string text = name;
    // Punctuation becomes "|", which stops a growing phrase: "arteria, femoral" does not yield
    // "arteria femoral". Replacing single bytes cannot split a letter, as ASCII values never occur
    // inside a multi-byte UTF-8 character.
    for (char& c : text) {
      if (c == ',' || c == ';' || c == ':' || c == '(' || c == ')' || c == '[' || c == ']' ||
          c == '"' || c == '/' || c == '.') {
        c = '|';
      }
    }
    std::vector<std::string> tokens;
    for (std::string& t : split(text)) {
      // A boundary glued to a word splits it into word and boundary.
      std::size_t start = 0;
      // k runs one past the end to flush the last word: "a|b" gives three tokens, and "fémur|"
      // gives "fémur" and "|". Empty pieces are skipped, so back() below always has a character to
      // read.
      for (std::size_t k = 0; k <= t.size(); ++k) {
        if (k == t.size() || t[k] == '|') {
          if (k > start) tokens.push_back(t.substr(start, k - start));
          if (k < t.size()) tokens.emplace_back("|");
          start = k + 1;
        }
      }
    }
    // i advances one token even after a long phrase, so a head inside a complement starts its own.
    // With cabeza and fémur as heads, "cabeza del fémur distal" also yields "fémur distal".
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (heads.count(tokens[i]) == 0) continue;
      std::vector<std::string> phrase{tokens[i]};
      std::size_t j = i + 1;
      // A head in -o takes masculine adjectives, one in -a feminine ones.
      const char head_gender =
          tokens[i].back() == 'o' || tokens[i].back() == 'a' ? tokens[i].back() : '\0';
      // Only the opposite ending is refused, so femoral fits either gender, and a head with
      // another ending, such as nariz, accepts both.
      const auto agrees = [head_gender](const std::string& adjective) {
        if (adjective.back() == 's') return false;  // the heads are singular
        if (head_gender == 'o') return adjective.back() != 'a';
        if (head_gender == 'a') return adjective.back() != 'o';
        return true;
      };
      while (j < tokens.size() && phrase.size() < kMaxWords) {
        const std::string& t = tokens[j];
        // A word that is itself a head is not absorbed as an adjective, even with a matching
        // ending such as the -al of canal.
        if (is_spanish_letters(t) && !is_clinical_adjective(t) && has_adjective_ending(t) &&
            heads.count(t) == 0 && agrees(t)) {
          phrase.push_back(t);
          ++j;
          continue;
        }
        // "de", "del", "de la" + another structure.
        if (t == "de" || t == "del") {
          std::size_t k = j + 1;
          std::vector<std::string> joint{t};
          if (t == "de" && k < tokens.size() && kArticles.count(tokens[k]) != 0) {
            joint.push_back(tokens[k]);
            ++k;
          }
          // j passes "de" only when a known head follows and the whole complement fits, so no
          // phrase ends in a loose "de" or article. After three words, "de la" plus a head makes 3
          // + 2 + 1 = 6 and is taken; after four it makes 7 and growth stops.
          if (k < tokens.size() && heads.count(tokens[k]) != 0 &&
              phrase.size() + joint.size() + 1 <= kMaxWords) {
            phrase.insert(phrase.end(), joint.begin(), joint.end());
            phrase.push_back(tokens[k]);
            j = k + 1;
            continue;
          }
        }
        break;
      }
      // A head word alone counts only when it is a hand-written structure itself.
      if (phrase.size() > 1) entries.insert(join(phrase));
    }
  }
  // A second set keeps the loop from visiting plurals it has just added and making them plural
  // again.
  std::set<std::string> all;
  for (const std::string& e : entries) {
    all.insert(e);
    all.insert(plural_phrase(e));
  }
  ListFile list;
  list.file_name = "anatomia.txt";
  list.header(
      "Partes del cuerpo y estructuras anatómicas en español, con sus plurales; de 1 a 6 "
      "palabras.",
      LineEnd::kLf);
  list.header(
      "Fuente: estructuras escritas a mano (tools/clinical-lists/hand) y los sitios anatómicos "
      "que nombran la CIE-10 y la CUPS de SISPRO (Ministerio de Salud y Protección Social).",
      LineEnd::kLf);
  list.header(
      "Regla: un sitio es una estructura escrita a mano seguida de sus adjetivos y de un "
      "complemento «de» + otra estructura; el plural se forma en las palabras antes de «de».",
      LineEnd::kLf);
  for (const std::string& e : all) list.entry(e, LineEnd::kLf);
  return list;
}

}  // namespace clinical_lists
