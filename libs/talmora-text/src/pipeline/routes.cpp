#include "talmora/text/pipeline/routes.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "medicine_words.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/text/pipeline/spoken_numbers.hpp"
#include "talmora/text/terms/term_lists.hpp"
#include "word_case.hpp"

namespace talmora::embedded {
std::string_view list_vias_administracion();
}  // namespace talmora::embedded

namespace talmora::text {
namespace {

// Units and forms that follow the number of a dose ("dos gramos", "una ampolla").
constexpr std::string_view DOSE_UNITS[] = {
    "mg",      "miligramo", "miligramos", "g",           "gr",   "gramo",     "gramos",
    "mcg",     "µg",        "microgramo", "microgramos", "ml",   "mililitro", "mililitros",
    "cc",      "ui",        "unidad",     "unidades",    "meq",  "ampolla",   "ampollas",
    "tableta", "tabletas",  "cápsula",    "cápsulas",    "gota", "gotas",     "dosis",
};

struct Route {
  std::string lower;
  std::string written;
};

struct RouteList {
  std::vector<Route> routes;
  std::array<bool, 256> starts{};  // the first bytes of the lower-case forms
};

const RouteList& route_list() {
  static const auto list = [] {
    RouteList l;
    for (std::string_view line : list_lines(route_list_text())) {
      const std::string_view written = base::trim_white_space(line.substr(0, line.find('\t')));
      l.routes.push_back({lower_word(written), std::string(written)});
      l.starts[static_cast<unsigned char>(l.routes.back().lower.front())] = true;
    }
    return l;
  }();
  return list;
}

// The listed route whose lower-case form the word is; every one has two or three letters.
// Most words are turned away by their length or first letter.
const Route* route_of(std::string_view lower) {
  if (lower.size() < 2 || lower.size() > 3) return nullptr;
  const RouteList& list = route_list();
  if (!list.starts[static_cast<unsigned char>(lower.front())]) return nullptr;
  for (const Route& r : list.routes) {
    if (r.lower == lower) return &r;
  }
  return nullptr;
}

bool is_number(std::string_view lower) {
  return (!lower.empty() && lower.front() >= '0' && lower.front() <= '9') || is_number_word(lower);
}

// Whether the words before position i end with a medicine name or a dose.
bool after_medicine_or_dose(const Tokens& tokens, std::size_t i) {
  if (i == 0 || !tokens[i - 1].is_word()) return false;
  const std::string previous = lower_word(tokens[i - 1].text);
  if (is_number(previous) || medicine_words().contains(previous)) return true;
  return std::find(std::begin(DOSE_UNITS), std::end(DOSE_UNITS), previous) !=
             std::end(DOSE_UNITS) &&
         i >= 2 && tokens[i - 2].is_word() && is_number(lower_word(tokens[i - 2].text));
}

}  // namespace

std::string_view route_list_text() {
  return embedded::list_vias_administracion();
}

bool is_route_word(std::string_view lower) {
  return route_of(lower) != nullptr;
}

Tokens write_routes(Tokens tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    Token& t = tokens[i];
    if (!t.is_word()) continue;
    if (const Route* route = route_of(t.text); route && after_medicine_or_dose(tokens, i)) {
      t.text = route->written;
    }
  }
  return tokens;
}

}  // namespace talmora::text
