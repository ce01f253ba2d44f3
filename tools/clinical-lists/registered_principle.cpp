/*
 * Finds a principle by elimination: the tail of the text is cut off, then salt words, short words
 * and words with digits are dropped, and what is left must be a known name. In the header's
 * example the cuts leave "atorvastatina calcica trihidrato 21.65", and the filter then leaves only
 * the first word.
 */
#include "registered_principle.hpp"

#include <algorithm>
#include <vector>

#include "words.hpp"

namespace clinical_lists {

namespace {

// Salt, hydrate and base words that follow a principle in the registrations' own names.
const std::set<std::string>& salt_words() {
  static const std::set<std::string> words{
      "sodico",        "sodica",       "potasico",    "potasica",    "calcico",
      "calcica",       "magnesico",    "magnesica",   "clorhidrato", "hidrocloruro",
      "diclorhidrato", "sulfato",      "fosfato",     "acetato",     "citrato",
      "maleato",       "tartrato",     "succinato",   "besilato",    "mesilato",
      "bromhidrato",   "dihidrato",    "monohidrato", "trihidrato",  "hemihidrato",
      "base",          "anhidro",      "anhidra",     "fumarato",    "valerato",
      "propionato",    "dipropionato", "bitartrato",  "lactato",     "gluconato",
      "hidrobromuro",  "dietilamonio", "dietilamina", "dietilamino", "micronizado",
      "micronizada",   "de",           "del"};
  return words;
}

}  // namespace

std::string registered_principle(const std::string& text, const std::set<std::string>& known) {
  std::string key = plain_key(text);
  // Tested before the cuts, which could remove the "+" along with the tail.
  if (key.find('+') != std::string::npos) return {};
  for (const char* cut : {"equivalente", "(", ",", ":", ";"}) {
    // Each cut works on the text already shortened, so the earliest mark decides, whatever the
    // order of the marks.
    if (const auto at = key.find(cut); at != std::string::npos) key.resize(at);
  }
  std::vector<std::string> kept;
  for (const std::string& word : split(key)) {
    // salts, and units such as the "g" of a strength
    if (salt_words().count(word) != 0 || word.size() < 3) continue;
    if (std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    kept.push_back(word);
  }
  // The known names are searched without salt words or "de": "sulfato de magnesio" is looked up as
  // "magnesio".
  const std::string name = join(kept);
  return known.count(name) != 0 ? name : std::string();
}

}  // namespace clinical_lists
