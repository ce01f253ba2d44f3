#include "drug_lists.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>

#include "registered_principle.hpp"
#include "salts_and_vitamins.hpp"
#include "talmora/base/unicode.hpp"
#include "words.hpp"

namespace clinical_lists {
namespace base = talmora::base;

namespace {

const char* const kPrinciplesTitle =
    "Principios activos (nombres ATC) del Código Único de Medicamentos vigentes, INVIMA.";
const char* const kPrinciplesSource =
    "Fuente: conjunto de datos i7cb-raxc de datos.gov.co (CUM vigentes, INVIMA), licencia CC "
    "BY-SA 4.0; sin variante acentuada, la forma del diccionario es_CO de Hunspell.";
const char* const kPrinciplesRule =
    "Tildes restauradas por mayoría con las variantes acentuadas del mismo registro; ácidos "
    "con la palabra ácido delante, grafías inglesas en su forma DCI española, y cada "
    "principio de una combinación también en una línea propia (también los que solo nombra "
    "la columna principio_activo de una combinación que ATC titula por su clase), y el "
    "principio único que la columna principio_activo nombra con su nombre DCI de SISPRO; "
    "las sales que esa columna nombra con su anión, «de» y el metal o el principio (sulfato de "
    "zinc, bicarbonato de sodio) y las vitaminas por su letra y número (vitamina D3), en al "
    "menos dos registros; y las sales de un metal que la tabla DCI de SISPRO escribe con el "
    "metal delante (plata nitrato), con su anión, «de» y el metal (nitrato de plata).";

// Words that mark an ATC description as a group or class rather than one principle or a
// named combination of principles.
bool is_group_description(const std::vector<std::string>& words) {
  static const std::set<std::string> kGroupWords{
      "combinaciones", "combinacion", "combinación",   "otros",      "otras",
      "otro",          "otra",        "preparaciones", "preparados", "preparado",
      "varios",        "varias",      "excl",          "agentes",    "inhibidores",
      "productos",     "sustancias",  "antagonistas",  "derivados",  "asociaciones"};
  for (const std::string& w : words) {
    if (kGroupWords.count(plain_key(w)) != 0) return true;
  }
  return false;
}

// ATC writes acids as "acetilsalicílico ácido"; a prescription says "ácido acetilsalicílico".
void acid_first(std::vector<std::string>& words) {
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (plain_key(words[i]) != "acido" || !plain_key(words[i - 1]).ends_with("ico")) continue;
    if (i + 1 < words.size() && words[i + 1] != "y") continue;
    std::rotate(words.begin() + static_cast<std::ptrdiff_t>(i - 1),
                words.begin() + static_cast<std::ptrdiff_t>(i),
                words.begin() + static_cast<std::ptrdiff_t>(i + 1));
  }
}

// An ATC description in list form: lower case, parenthesised notes dropped, "/", ".",
// "," and ";" as blanks, "+" and a joining " e " written " y ", acids named first.
std::string principle_text(const std::string& description, const AccentRestorer& accents,
                           const SpellingVotes& votes) {
  std::string text = lower(description);
  static const std::regex kNotes(R"(\([^)]*\)|\[[^\]]*\])");
  text = std::regex_replace(text, kNotes, " ");
  for (char& c : text) {
    if (c == '/' || c == '.' || c == ',' || c == ';' || c == '(' || c == ')') c = ' ';
  }
  static const std::regex kPlus(R"(\s*\+\s*)");
  text = std::regex_replace(text, kPlus, " y ");
  std::vector<std::string> words = split(text);
  for (std::string& w : words) {
    if (w == "e") w = "y";
  }
  acid_first(words);
  return accents.text(join(words), &votes);
}

// Spanish names of the international non-proprietary names (plain keys).
std::set<std::string> spanish_names(const CsvTable& dci) {
  std::set<std::string> names;
  if (const auto name = dci.column("Nombre")) {
    for (const auto& row : dci.rows) {
      if (*name < row.size()) names.insert(join(split(plain_key(row[*name]))));
    }
  }
  return names;
}

// ATC keeps some English spellings (fentanyl, ezetimibe); a word the Spanish name table
// lacks takes its Spanish form when that table has exactly it (fentanilo, ezetimiba).
std::string spanish_word(const std::string& word, const std::set<std::string>& spanish) {
  const std::string key = plain_key(word);
  if (key != word || spanish.count(key) != 0) return word;
  std::vector<std::string> forms;
  if (key.find('y') != std::string::npos) {
    std::string i_form = key;
    std::replace(i_form.begin(), i_form.end(), 'y', 'i');
    forms.push_back(i_form);
    forms.push_back(i_form + "o");
  }
  if (key.ends_with('e')) forms.push_back(key.substr(0, key.size() - 1) + "a");
  for (const std::string& form : forms) {
    if (spanish.count(form) != 0) return form;
  }
  return word;
}

bool is_combination(const std::string& name) {
  return name.find(" y ") != std::string::npos || name.find(" mas ") != std::string::npos;
}

// The brand part of a product name: the text before a registered-mark sign, or else before
// the first strength, dosage-form word or punctuation.
std::string brand_of(const std::string& product, const std::set<std::string>& form_words) {
  std::string text = product;
  for (const char* mark : {"®", "™", "(R)", "(r)"}) {
    if (const auto at = text.find(mark); at != std::string::npos) text = text.substr(0, at);
  }
  if (const auto dash = text.find(" - "); dash != std::string::npos) text = text.substr(0, dash);
  while (!text.empty() && !std::isalpha(static_cast<unsigned char>(text.front())) &&
         static_cast<unsigned char>(text.front()) < 0x80) {
    text.erase(0, 1);
  }
  for (char& c : text) {
    if (c == '(' || c == '/' || c == '+' || c == ',' || c == ';' || c == ':' || c == '.' ||
        c == '"' || c == '*') {
      text = text.substr(0, static_cast<std::size_t>(&c - text.data()));
      break;
    }
  }
  std::vector<std::string> kept;
  for (const std::string& w : split(lower(text))) {
    if (std::any_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; })) break;
    if (form_words.count(plain_key(w)) != 0) break;
    // A form word glued to the brand (Airmaxinhalador, Acidrinedjarabe) ends it; only in
    // words of plain letters, whose bytes line up with their key.
    const std::string key = plain_key(w);
    std::size_t glued = 0;
    if (key == w) {
      for (std::size_t n = 3; n + 5 <= key.size() && glued == 0; ++n) {
        if (form_words.count(key.substr(n)) != 0) glued = n;
      }
    }
    if (glued != 0) {
      kept.push_back(w.substr(0, glued));
      break;
    }
    kept.push_back(w);
  }
  static const std::set<std::string> kTrailing{"por", "al",  "de", "del", "para", "x",
                                               "en",  "con", "y",  "-",   "&"};
  while (!kept.empty() && kTrailing.count(kept.back()) != 0) kept.pop_back();
  return join(kept);
}

// Words of dosage forms, presentations and routes that end a brand name.
std::set<std::string> form_words(const CsvTable& forms) {
  std::set<std::string> words{"tableta",
                              "tabletas",
                              "comprimido",
                              "comprimidos",
                              "capsula",
                              "capsulas",
                              "capsulasblandas",
                              "gragea",
                              "grageas",
                              "solucion",
                              "suspension",
                              "jarabe",
                              "crema",
                              "gel",
                              "unguento",
                              "pomada",
                              "locion",
                              "emulsion",
                              "polvo",
                              "inyectable",
                              "inyeccion",
                              "ampolla",
                              "ampollas",
                              "vial",
                              "viales",
                              "gotas",
                              "oftalmica",
                              "oftalmico",
                              "otica",
                              "nasal",
                              "oral",
                              "topica",
                              "topico",
                              "vaginal",
                              "vaginales",
                              "ovulo",
                              "ovulos",
                              "supositorio",
                              "supositorios",
                              "parche",
                              "parches",
                              "spray",
                              "aerosol",
                              "inhalador",
                              "granulado",
                              "granulos",
                              "sobre",
                              "sobres",
                              "elixir",
                              "tintura",
                              "champu",
                              "shampoo",
                              "espuma",
                              "recubierta",
                              "recubiertas",
                              "recubierto",
                              "recubiertos",
                              "liberacion",
                              "prolongada",
                              "retardada",
                              "masticable",
                              "masticables",
                              "efervescente",
                              "efervescentes",
                              "dispersable",
                              "dispersables",
                              "concentrado",
                              "liofilizado",
                              "esteril",
                              "infusion",
                              "intravenosa",
                              "intramuscular",
                              "subcutanea",
                              "pediatrico",
                              "pediatrica",
                              "adulto",
                              "adultos",
                              "forte",
                              "mg",
                              "mcg",
                              "ml",
                              "g",
                              "ui",
                              "jeringa",
                              "jeringas",
                              "prellenada",
                              "pluma",
                              "cartucho",
                              "frasco",
                              "bolsa",
                              "kit",
                              "tab",
                              "tabs",
                              "caps",
                              "susp",
                              "sol",
                              "iny",
                              "emulsión",
                              "dura",
                              "duras",
                              "blanda",
                              "blandas",
                              "cubierta",
                              "cubiertas",
                              "pelicula",
                              "tabletasrecubiertas",
                              "comprimidosrecubiertos",
                              "cutanea",
                              "cutaneo",
                              "dermica",
                              "rectal",
                              "bucal",
                              "sublingual",
                              "gastrorresistente",
                              "gastrorresistentes",
                              "microgranulos",
                              "uso",
                              "humano",
                              "veterinario",
                              "parenteral",
                              "enteral",
                              "dispositivo",
                              "jabon",
                              "inhalador"};
  if (const auto name = forms.column("Nombre")) {
    for (const auto& row : forms.rows) {
      if (*name >= row.size()) continue;
      for (const std::string& w : split(lower(row[*name]))) words.insert(plain_key(w));
    }
  }
  return words;
}

// Plain keys of the international non-proprietary names, whole and by first word: a
// product named by its active substance is a generic, not a brand.
struct GenericNames {
  std::set<std::string> whole;
  std::set<std::string> first_words;
};

GenericNames generic_names(const CsvTable& dci, const CsvTable& cum) {
  GenericNames names;
  const auto add = [&names](const std::string& text) {
    const std::vector<std::string> words = split(plain_key(text));
    if (words.empty()) return;
    names.whole.insert(join(words));
    names.first_words.insert(words.front());
  };
  if (const auto name = dci.column("Nombre")) {
    for (const auto& row : dci.rows) {
      if (*name < row.size()) add(row[*name]);
    }
  }
  if (const auto atc = cum.column("descripcionatc")) {
    for (const auto& row : cum.rows) {
      if (*atc >= row.size()) continue;
      std::string text = row[*atc];
      for (char& c : text) {
        if (c == '+' || c == '/' || c == '(' || c == ')' || c == ',' || c == '.') c = ' ';
      }
      for (const std::string& w : split(text)) names.first_words.insert(plain_key(w));
    }
  }
  return names;
}

// A generic name glued to a form or salt (Ambroxolclorhidrato, Betametasonacrema).
bool starts_with_generic(const std::string& word, const GenericNames& generics) {
  for (std::size_t n = 6; n < word.size(); ++n) {
    const std::string prefix = word.substr(0, n);
    if (generics.whole.count(prefix) != 0 || generics.first_words.count(prefix) != 0) {
      return true;
    }
  }
  return false;
}

// The single principles named in a combination ("atorvastatina y ezetimiba", "efavirenz
// tenofovir disoproxil y emtricitabina"): each part between the "y"s is cut into the
// longest runs of words that name one principle elsewhere in the list or in the Spanish
// name table; words that name none (diuréticos, estrógeno, inhibidor) are left out.
std::vector<std::string> combination_parts(const std::string& name,
                                           const std::set<std::string>& single_keys) {
  constexpr std::size_t kLongestName = 4;
  std::vector<std::string> parts;
  const std::vector<std::string> words = split(name);
  std::size_t i = 0;
  while (i < words.size()) {
    std::size_t found = 0;
    for (std::size_t n = std::min(kLongestName, words.size() - i); n >= 1 && found == 0; --n) {
      const std::vector<std::string> run(words.begin() + static_cast<std::ptrdiff_t>(i),
                                         words.begin() + static_cast<std::ptrdiff_t>(i + n));
      if (std::find(run.begin(), run.end(), "y") != run.end()) continue;
      if (single_keys.count(plain_key(join(run))) != 0) {
        parts.push_back(join(run));
        found = n;
      }
    }
    // ATC cuts the last vowel of some names (trimetoprim, sacubitril): a word that is a
    // known name but for that vowel is a principle as ATC writes it.
    if (found == 0 && words[i] != "y") {
      const std::string key = plain_key(words[i]);
      if (single_keys.count(key + "a") != 0 || single_keys.count(key + "o") != 0) {
        parts.push_back(words[i]);
      }
    }
    i += found == 0 ? 1 : found;
  }
  return parts;
}

// The written form of a key of salts_and_vitamins(): the anion keeps its plain spelling but
// for óxido (the register's votes gave valerato an accent), the rest takes its accents; a
// vitamin is written as its key.
std::string salt_or_vitamin_spelling(const std::string& key, const AccentRestorer& accents,
                                     const SpellingVotes& votes) {
  const std::size_t space = key.find(' ');
  if (space == std::string::npos || key.starts_with("vitamina ")) return key;
  std::string anion = key.substr(0, space);
  if (const std::size_t oxide = anion.rfind("oxido"); oxide != std::string::npos) {
    anion.replace(oxide, 5, "óxido");
  }
  return anion + accents.text(key.substr(space), &votes);
}

}  // namespace

DrugLists build_drug_lists(const CsvTable& cum, const CsvTable& dci, const CsvTable& forms,
                           const AccentRestorer& accents, const Dictionary& dictionary) {
  const auto product_col = cum.column("producto");
  const auto principle_col = cum.column("principio_activo");
  const auto atc_col = cum.column("descripcionatc");
  const auto form_col = cum.column("formafarmaceutica");

  SpellingVotes votes(false);
  for (const auto& row : cum.rows) {
    for (const auto col : {product_col, principle_col, atc_col, form_col}) {
      if (col && *col < row.size()) votes.add_text(row[*col]);
    }
  }

  // Active principles.
  const std::set<std::string> spanish = spanish_names(dci);
  std::map<std::string, std::string> principle_of_description;  // ATC description -> name
  std::set<std::string> principles;
  for (const auto& row : cum.rows) {
    if (!atc_col || *atc_col >= row.size()) continue;
    const std::string& description = row[*atc_col];
    if (principle_of_description.count(description) != 0) continue;
    std::vector<std::string> words = split(principle_text(description, accents, votes));
    for (std::string& word : words) word = spanish_word(word, spanish);
    const std::string name = join(words);
    const bool spelled =
        std::all_of(words.begin(), words.end(),
                    [](const std::string& w) {
                      return std::isalpha(static_cast<unsigned char>(w.front())) ||
                             static_cast<unsigned char>(w.front()) >= 0x80;
                    }) &&
        std::none_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
    const bool usable = !words.empty() && words.size() <= 6 && spelled &&
                        !is_group_description(words) && words.front() != "y" && words.back() != "y";
    principle_of_description[description] = usable ? name : std::string();
    if (usable) principles.insert(name);
  }

  // Every principle of a combination is also an entry of its own.
  std::set<std::string> single_keys = spanish;
  for (const std::string& name : principles) {
    if (!is_combination(name)) single_keys.insert(plain_key(name));
  }
  std::set<std::string> parts;
  for (const std::string& name : principles) {
    if (!is_combination(name)) continue;
    for (std::string& part : combination_parts(name, single_keys)) parts.insert(std::move(part));
  }
  // A combination that ATC names by its class (ampicilina e inhibidor enzimático) names its
  // principles in the registrations (AMPICILINA SODICA + SULBACTAM SODICO), and a single
  // principle is named by its registration as well: each principle of the Spanish name
  // table that they name is an entry.
  if (principle_col) {
    std::set<std::string> listed;
    for (const std::string& name : principles) listed.insert(plain_key(name));
    for (const std::string& name : parts) listed.insert(plain_key(name));
    for (const auto& row : cum.rows) {
      if (!atc_col || *atc_col >= row.size() || *principle_col >= row.size()) continue;
      const auto named = principle_of_description.find(row[*atc_col]);
      if (named == principle_of_description.end()) continue;
      const std::string& text = row[*principle_col];
      // a single principle is named by its registration too (ATC misspells some: isotetrinoina)
      const bool single = text.find('+') == std::string::npos;
      if (!single && !is_combination(named->second)) continue;
      for (std::size_t start = 0; start <= text.size();) {
        const std::size_t plus = std::min(text.find('+', start), text.size());
        const std::string key = registered_principle(text.substr(start, plus - start), spanish);
        start = plus + 1;
        // ATC's form without the last vowel (sacubitril) is listed already
        if (key.empty() || listed.count(key.substr(0, key.size() - 1)) != 0) continue;
        // an excipient or element that is an everyday word (lactosa, azufre, mentol) is left out
        const std::vector<std::string> words = split(key);
        if (std::all_of(words.begin(), words.end(), [&dictionary](const std::string& word) {
              return !dictionary.forms_of(word).empty();
            })) {
          continue;
        }
        if (listed.insert(key).second) parts.insert(accents.text(key, &votes));
      }
    }
  }
  principles.merge(parts);
  {
    std::set<std::string> listed;
    for (const std::string& name : principles) listed.insert(plain_key(name));
    for (const std::string& key : salts_and_vitamins(cum, single_keys)) {
      if (listed.count(key) == 0) principles.insert(salt_or_vitamin_spelling(key, accents, votes));
    }
    for (const std::string& key : salts_named_metal_first(dci)) {
      if (listed.count(key) == 0) principles.insert(salt_or_vitamin_spelling(key, accents, votes));
    }
  }

  DrugLists lists;
  lists.principles.file_name = "principios_activos.txt";
  lists.principles.header(kPrinciplesTitle, LineEnd::kCrLf);
  lists.principles.header(kPrinciplesSource, LineEnd::kCrLf);
  lists.principles.header(kPrinciplesRule, LineEnd::kCrLf);
  for (const std::string& name : principles) lists.principles.entry(name, LineEnd::kCrLf);

  // Brands: every product's brand part that is not a generic name, with the principle when
  // all its registrations name the same single principle.
  const std::set<std::string> form_set = form_words(forms);
  const GenericNames generics = generic_names(dci, cum);
  std::map<std::string, std::set<std::string>> brands;  // written brand -> principles
  std::map<std::string, std::string> brand_by_key;      // plain key -> first written form
  for (const auto& row : cum.rows) {
    if (!product_col || *product_col >= row.size()) continue;
    const std::string brand = brand_of(row[*product_col], form_set);
    const std::vector<std::string> words = split(brand);
    if (words.empty() || words.size() > 4) continue;
    const std::string key = plain_key(brand);
    if (base::count_chars(key) < 3) continue;
    if (!std::all_of(words.begin(), words.end(), [](const std::string& w) {
          const std::string k = plain_key(w);
          return std::all_of(k.begin(), k.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || c == '-' || c == '\'' ||
                   static_cast<unsigned char>(c) >= 0x80;
          });
        })) {
      continue;
    }
    if (generics.whole.count(key) != 0 || generics.first_words.count(split(key).front()) != 0 ||
        starts_with_generic(split(key).front(), generics)) {
      continue;
    }
    const std::string written = capitalize_words(brand);
    const auto [slot, fresh] = brand_by_key.emplace(key, written);
    std::set<std::string>& named = brands[slot->second];
    (void)fresh;
    std::string principle;
    if (atc_col && *atc_col < row.size()) {
      principle = principle_of_description[row[*atc_col]];
    }
    named.insert(principle);
  }

  lists.brands.file_name = "marcas_cum.txt";
  lists.brands.header(
      "Marcas de medicamentos con registro sanitario INVIMA vigente (Código Único de "
      "Medicamentos vigentes; CC BY-SA 4.0).",
      LineEnd::kLf);
  lists.brands.header(
      "Fuente: conjunto de datos i7cb-raxc de datos.gov.co (INVIMA), columnas producto y "
      "descripcionatc.",
      LineEnd::kLf);
  lists.brands.header(
      "Regla: nombre del producto hasta el signo de marca, la concentración o la forma "
      "farmacéutica; se excluyen los nombres genéricos (DCI de SISPRO).",
      LineEnd::kLf);
  lists.brands.header(
      "Tras el TAB, el principio activo cuando todos los registros de la marca nombran uno "
      "solo; es informativo: solo la marca es término.",
      LineEnd::kLf);
  for (const auto& [brand, named] : brands) {
    std::string line = brand;
    if (named.size() == 1 && !named.begin()->empty() && !is_combination(*named.begin())) {
      line += "\t" + *named.begin();
    }
    lists.brands.entry(line, LineEnd::kLf);
  }
  lists.names_by_description = std::move(principle_of_description);
  std::set<std::string> known = spanish;
  for (const std::string& name : principles) known.insert(plain_key(name));
  lists.known_keys.assign(known.begin(), known.end());
  return lists;
}

}  // namespace clinical_lists
