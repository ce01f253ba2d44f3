/*
 * Collects names of more than one word by their pattern: a vitamin with its letter, or an anion,
 * "de" and a metal or known principle. Names from the registrations must recur to be kept, while
 * those of the other table are turned round into the same "anion de metal" form without a count.
 */
#include "salts_and_vitamins.hpp"

#include <map>
#include <vector>

#include "words.hpp"

namespace clinical_lists {

namespace {

constexpr std::string_view kVitaminWord = "vitamina";

// sulfato, cloruro, selenito, hidróxido: the anion that names a salt before "de"
bool is_anion_word(const std::string& word) {
  // Comes before the length test because "oxido" itself has only five letters.
  if (word.ends_with("oxido")) return true;
  // Keeps out short words that merely share an ending, such as "plato".
  if (word.size() < 6) return false;
  const std::string_view end = std::string_view(word).substr(word.size() - 3);
  return end == "ato" || end == "uro" || end == "ito";
}

// The metals and the ammonium that the salts of medicines are made with.
bool is_salt_metal(const std::string& word) {
  static const std::set<std::string> metals{
      "sodio", "potasio", "calcio", "magnesio", "zinc",    "aluminio",  "litio", "hierro",
      "bario", "cobre",   "amonio", "bismuto",  "selenio", "manganeso", "plata", "estroncio"};
  return metals.count(word) != 0;
}

// b12, d3, k, c: a vitamin's letter and the number of its form
bool is_vitamin_letter(const std::string& word) {
  // The longest form is a letter and two digits, as in b12. A letter alone passes, since the digit
  // loop then has nothing to check.
  if (word.empty() || word.size() > 3 || word[0] < 'a' || word[0] > 'k') return false;
  for (std::size_t i = 1; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
  }
  return true;
}

}  // namespace

std::set<std::string> salts_and_vitamins(const CsvTable& cum, const std::set<std::string>& known) {
  const auto principle_col = cum.column("principio_activo");
  std::map<std::string, int> registrations;
  if (!principle_col) return {};
  for (const auto& row : cum.rows) {
    if (*principle_col >= row.size()) continue;
    std::string text = plain_key(row[*principle_col]);
    for (char& c : text) {
      // Marks become blanks so that a name touching one still splits cleanly: "(vitamina c)" gives
      // "vitamina" and "c".
      if (c == '+' || c == ',' || c == ';' || c == '(' || c == ')' || c == ':') c = ' ';
    }
    const std::vector<std::string> words = split(text);
    // A set for each row, so a name repeated within one registration counts once.
    std::set<std::string> named;
    // Written as i + 1 < size because size - 1 would wrap round for an empty row.
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
      if (words[i] == kVitaminWord && is_vitamin_letter(words[i + 1])) {
        named.insert(std::string(kVitaminWord) + " " + words[i + 1]);
      }
      if (i + 2 < words.size() && is_anion_word(words[i]) && words[i + 1] == "de" &&
          (is_salt_metal(words[i + 2]) || known.count(words[i + 2]) != 0)) {
        named.insert(words[i] + " de " + words[i + 2]);
      }
    }
    for (const std::string& name : named) ++registrations[name];
  }
  std::set<std::string> out;
  for (const auto& [name, count] : registrations) {
    // A name seen in a single row is dropped, which keeps a one-off wording out of the result.
    if (count >= 2) out.insert(name);
  }
  return out;
}

std::set<std::string> salts_named_metal_first(const CsvTable& dci) {
  std::set<std::string> out;
  const auto name_col = dci.column("Nombre");
  if (!name_col) return out;
  for (const auto& row : dci.rows) {
    if (*name_col >= row.size()) continue;
    const std::vector<std::string> words = split(plain_key(row[*name_col]));
    // Exactly two words are required, so longer names are left alone. "sodio cloruro" passes both
    // tests and is stored as "cloruro de sodio".
    if (words.size() == 2 && is_salt_metal(words[0]) && is_anion_word(words[1])) {
      out.insert(words[1] + " de " + words[0]);
    }
  }
  return out;
}

}  // namespace clinical_lists
