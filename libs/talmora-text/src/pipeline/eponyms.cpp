/*
 * Turns a built-in list of names into a dictionary layer that restores their capitals and accents,
 * and answers whether a word is one of them. Both uses go through spoken_forms, so they accept the
 * same variants of a name. A name marked "contexto" is also a common word, so the layer holds it
 * only after one of the context words; is_eponym ignores that mark.
 */
#include "talmora/text/pipeline/eponyms.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "talmora/base/unicode.hpp"
#include "talmora/text/terms/term_lists.hpp"
#include "word_case.hpp"

namespace talmora::embedded {
std::string_view list_eponimos();
}  // namespace talmora::embedded

namespace talmora::text {
namespace {

// The words before a name that make a common word an eponym: "síndrome de down",
// "escala boston", "afasia de broca".
constexpr std::string_view CONTEXT_WORDS[] = {
    "signo",    "signos",  "escala",  "maniobra", "maniobras", "enfermedad",    "síndrome",
    "sindrome", "lactato", "prueba",  "test",     "criterios", "reflejo",       "clasificación",
    "índice",   "puntaje", "tinción", "tincion",  "fenómeno",  "clasificacion", "quiste",
    "fractura", "tríada",  "triada",  "afasia",   "área",      "area",
};

// Accented and other marked Latin letters folded to their base letter; ñ stays.
std::string fold_marks(std::string_view lower) {
  static const std::pair<std::u32string_view, char32_t> kFolds[] = {
      {U"áàâä", U'a'}, {U"éèêë", U'e'}, {U"íìîï", U'i'},
      {U"óòôö", U'o'}, {U"úùûü", U'u'}, {U"ç", U'c'},
  };
  // Marked letters take several bytes in UTF-8, so they are compared and replaced as whole
  // characters.
  std::u32string chars = base::to_u32(lower);
  for (char32_t& c : chars) {
    for (const auto& [marked, plain] : kFolds) {
      if (marked.find(c) != std::u32string_view::npos) c = plain;
    }
  }
  return base::to_utf8(chars);
}

// How the name may be spoken or written by the recogniser, in lower case.
std::vector<std::string> spoken_forms(std::string_view written) {
  // "Guillain-Barré" gives four forms: with or without the accent, each with a hyphen or a space.
  const std::string lower = lower_word(written);
  std::vector<std::string> forms{lower, fold_marks(lower)};
  // n is fixed before the loop, since the loop itself adds to forms.
  for (std::size_t i = 0, n = forms.size(); i < n; ++i) {
    std::string spaced = forms[i];
    std::replace(spaced.begin(), spaced.end(), '-', ' ');
    forms.push_back(std::move(spaced));
  }
  // unique drops only neighbouring duplicates, so the sort comes first. A name with no accent or
  // hyphen ends up with one form.
  std::sort(forms.begin(), forms.end());
  forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
  return forms;
}

void add_line(std::string& layer, std::string_view spoken, std::string_view written) {
  layer.append(spoken).append("\t").append(written).append("\n");
}

}  // namespace

std::string_view eponym_list_text() {
  return embedded::list_eponimos();
}

bool is_eponym(std::string_view word) {
  static const auto names = [] {
    std::unordered_set<std::string> set;
    for (std::string_view line : list_lines(eponym_list_text())) {
      for (std::string& form : spoken_forms(line.substr(0, line.find('\t')))) {
        set.insert(std::move(form));
      }
    }
    return set;
  }();
  return names.contains(lower_word(word));
}

std::string eponym_layer_text() {
  std::string layer;
  for (std::string_view line : list_lines(eponym_list_text())) {
    bool context_only = false;
    if (const std::size_t tab = line.find('\t'); tab != std::string_view::npos) {
      context_only = base::trim_white_space(line.substr(tab + 1)) == "contexto";
      line = base::trim_white_space(line.substr(0, tab));
    }
    for (const std::string& form : spoken_forms(line)) {
      if (!context_only) {
        add_line(layer, form, line);
        continue;
      }
      for (std::string_view context : CONTEXT_WORDS) {
        for (std::string_view link : {" ", " de ", " del "}) {
          // Each form gets a line for every context word and link, such as "afasia de broca". The
          // context word is written as it was said, so "sindrome de down" becomes "sindrome de
          // Down" without gaining an accent.
          const std::string spoken = std::string(context) + std::string(link) + form;
          add_line(layer, spoken, std::string(context) + std::string(link) + std::string(line));
        }
      }
    }
  }
  return layer;
}

}  // namespace talmora::text
