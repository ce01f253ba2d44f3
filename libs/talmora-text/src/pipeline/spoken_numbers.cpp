#include "talmora/text/pipeline/spoken_numbers.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "code_words.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/text/pipeline/scales.hpp"
#include "word_case.hpp"

namespace talmora::embedded {
std::string_view list_vias_urbanas();
std::string_view list_siglas_con_numero();
}  // namespace talmora::embedded

namespace talmora::text {
namespace {

struct NumberWord {
  std::string_view word;
  std::uint64_t value;
};

constexpr NumberWord NUMBER_WORDS[] = {
    {"cero", 0},
    {"un", 1},
    {"uno", 1},
    {"una", 1},
    {"dos", 2},
    {"tres", 3},
    {"cuatro", 4},
    {"cinco", 5},
    {"seis", 6},
    {"siete", 7},
    {"ocho", 8},
    {"nueve", 9},
    {"diez", 10},
    {"once", 11},
    {"doce", 12},
    {"trece", 13},
    {"catorce", 14},
    {"quince", 15},
    {"dieciseis", 16},
    {"dieciséis", 16},
    {"diecisiete", 17},
    {"dieciocho", 18},
    {"diecinueve", 19},
    {"veinte", 20},
    {"veintiun", 21},
    {"veintiún", 21},
    {"veintiuno", 21},
    {"veintiuna", 21},
    {"veintidos", 22},
    {"veintidós", 22},
    {"veintitres", 23},
    {"veintitrés", 23},
    {"veinticuatro", 24},
    {"veinticinco", 25},
    {"veintiseis", 26},
    {"veintiséis", 26},
    {"veintisiete", 27},
    {"veintiocho", 28},
    {"veintinueve", 29},
    {"treinta", 30},
    {"cuarenta", 40},
    {"cincuenta", 50},
    {"sesenta", 60},
    {"setenta", 70},
    {"ochenta", 80},
    {"noventa", 90},
    {"cien", 100},
    {"ciento", 100},
    {"doscientos", 200},
    {"doscientas", 200},
    {"trescientos", 300},
    {"trescientas", 300},
    {"cuatrocientos", 400},
    {"cuatrocientas", 400},
    {"quinientos", 500},
    {"quinientas", 500},
    {"seiscientos", 600},
    {"seiscientas", 600},
    {"setecientos", 700},
    {"setecientas", 700},
    {"ochocientos", 800},
    {"ochocientas", 800},
    {"novecientos", 900},
    {"novecientas", 900},
};
static_assert(std::size(NUMBER_WORDS) == 64);

constexpr NumberWord DIGIT_WORDS[] = {
    {"cero", 0},  {"uno", 1},  {"dos", 2},   {"tres", 3}, {"cuatro", 4},
    {"cinco", 5}, {"seis", 6}, {"siete", 7}, {"ocho", 8}, {"nueve", 9},
};

constexpr std::string_view MILLION_WORDS[] = {"millon", "millón", "millones"};

struct UnitPhrase {
  std::string_view words;  // the spoken words, separated by single blanks
  std::string_view symbol;
};

constexpr UnitPhrase UNIT_PHRASES[] = {
    {"milímetros de mercurio", "mmHg"},
    {"miligramos por decilitro", "mg/dL"},
    {"gramos por decilitro", "g/dL"},
    {"miligramos por kilo al día", "mg/kg/día"},
    {"miligramos por kilo por día", "mg/kg/día"},
    {"miligramos por kilogramo al día", "mg/kg/día"},
    {"miligramos por kilogramo por día", "mg/kg/día"},
    {"miligramos por kilo", "mg/kg"},
    {"miligramos por kilogramo", "mg/kg"},
    {"mililitros por hora", "mL/h"},
    {"miligramos por hora", "mg/h"},
    {"litros por minuto", "L/min"},
    {"litro por minuto", "L/min"},
    {"kilómetros por hora", "km/h"},
    {"metros cuadrados", "m²"},
    {"unidades internacionales", "UI"},
    {"por ciento", "%"},
    {"miligramos", "mg"},
    {"miligramo", "mg"},
    {"microgramos", "µg"},
    {"gramos", "g"},
    {"gramo", "g"},
    {"kilogramos", "kg"},
    {"kilos", "kg"},
    {"kilo", "kg"},
    {"mililitros", "mL"},
    {"mililitro", "mL"},
    {"centímetros", "cm"},
    {"centímetro", "cm"},
    {"milímetros", "mm"},
    {"metros", "m"},
    {"metro", "m"},
};
static_assert(std::size(UNIT_PHRASES) == 32);

constexpr std::string_view UNIT_WORDS[] = {
    "mes",  "meses", "año",    "años",    "día",      "días",    "semana", "semanas",
    "hora", "horas", "minuto", "minutos", "segundos", "latidos", "puntos", "g",
    "m",    "%",     "cm",     "mg",      "kg",       "ml",      "°c",
};

constexpr std::string_view NUMBER_CONTEXT_WORDS[] = {
    "tipo",      "inciso",   "ley",       "piso",    "cama",    "folio",   "folios",
    "percentil", "artículo", "artículos", "numeral", "literal", "decreto", "habitación",
    "cuaderno",  "estadio",  "nivel",     "glasgow", "fase",    "grado",
};

constexpr std::string_view MONTH_NAMES[] = {
    "enero",  "febrero",    "marzo",     "abril",   "mayo",      "junio",     "julio",
    "agosto", "septiembre", "setiembre", "octubre", "noviembre", "diciembre",
};

constexpr std::string_view DAY_PARTS[] = {"tarde", "noche", "mañana", "madrugada"};
constexpr std::string_view TEMPERATURE_WORDS[] = {"temperatura", "fiebre", "febril", "t°"};
constexpr std::string_view PRESSURE_CONTEXT_WORDS[] = {"arterial", "ta", "pa"};
constexpr std::string_view CELSIUS_WORDS[] = {"celsius", "centigrados", "centígrados"};
constexpr std::string_view METRE_WORDS[] = {"m", "metro", "metros"};

// Words after which a number is an identifier, written without thousands points:
// "celular 3104567890", "expediente número 12300", "comparendo n.º 1234567".
constexpr std::string_view IDENTIFIER_WORDS[] = {
    "celular",    "teléfono", "cédula",     "ciudadanía", "nit", "radicado",
    "expediente", "proceso",  "comparendo", "número",     "n.º", "#",
};

// Words after which, in legal text, "dos punto dos" numbers an article (2.2).
constexpr std::string_view ARTICLE_NUMBERING_WORDS[] = {"artículo", "numeral", "literal"};
// Court rulings: "sentencia t cuatrocientos seis" is the ruling T-406.
constexpr std::string_view RULING_KINDS[] = {"t", "c", "su"};

// Vitamins named by a letter and a number (B12, D3, K1). The number is part of the name
// unless a count follows it ("vitamina b dos veces al día").
struct VitaminLetter {
  std::string_view letter;
  std::string_view names;  // the listed numbers, each between blanks
};
constexpr VitaminLetter VITAMIN_LETTERS[] = {
    {"b", " 1 2 3 5 6 7 8 9 12 "},
    {"d", " 2 3 "},
    {"k", " 1 2 "},
};
constexpr std::string_view VITAMIN_WORDS[] = {"vitamina", "vitaminas", "complejo"};
constexpr std::string_view COUNT_WORDS[] = {
    "vez",        "veces",       "tableta", "tabletas",  "cápsula",    "cápsulas",
    "comprimido", "comprimidos", "ampolla", "ampollas",  "gota",       "gotas",
    "dosis",      "sobre",       "sobres",  "inyección", "inyecciones"};

const ListWords& street_words() {
  static const ListWords words(embedded::list_vias_urbanas());
  return words;
}

// Acronyms written glued to the number after them (PCSJA20-11567).
const ListWords& glued_acronyms() {
  static const ListWords words(embedded::list_siglas_con_numero());
  return words;
}

template <std::size_t N>
bool listed(std::string_view word, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

std::optional<std::uint64_t> number_word_value(std::string_view word) {
  static const std::unordered_map<std::string_view, std::uint64_t> kValues = [] {
    std::unordered_map<std::string_view, std::uint64_t> map;
    for (const auto& w : NUMBER_WORDS) map.emplace(w.word, w.value);
    return map;
  }();
  auto it = kValues.find(word);
  if (it == kValues.end()) return std::nullopt;
  return it->second;
}

std::optional<std::uint64_t> digit_word_value(std::string_view word) {
  for (const auto& d : DIGIT_WORDS) {
    if (d.word == word) return d.value;
  }
  return std::nullopt;
}

bool is_million_word(std::string_view word) {
  return listed(word, MILLION_WORDS);
}
bool is_multiplier(std::string_view word) {
  return word == "mil" || is_million_word(word);
}

// The input with the lower-case text of every Word computed once.
class Input {
 public:
  explicit Input(const Tokens& tokens) : tokens_(tokens), lower_(tokens.size()) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i].is_word()) lower_[i] = lower_word(tokens[i].text);
    }
  }
  std::size_t size() const { return tokens_.size(); }
  const Token& token(std::size_t i) const { return tokens_[i]; }
  bool is_word(std::size_t i) const { return i < tokens_.size() && tokens_[i].is_word(); }
  // The lower-case text of a Word, or nothing for another kind or past the end.
  std::optional<std::string_view> word(std::size_t i) const {
    if (!is_word(i)) return std::nullopt;
    return std::string_view(lower_[i]);
  }
  bool word_is(std::size_t i, std::string_view w) const { return word(i) == w; }

 private:
  const Tokens& tokens_;
  std::vector<std::string, TokenAllocator<std::string>> lower_;
};

struct NumberRun {
  std::uint64_t value = 0;
  std::size_t tokens = 0;
  bool lone_article = false;
};

struct SpokenNumber {
  std::string text;
  std::size_t tokens = 0;
  std::uint64_t value = 0;
  std::size_t integer_tokens = 0;
  bool lone_article = false;
};

// A token of digits with thousands points. A point must be followed by exactly three
// digits and preceded by a first group of one to three digits without a leading zero:
// "1.500" is fifteen hundred, while "1.5", "0.25" or "0.500" is a decimal written with a
// point and is no number here, so a dose is never multiplied by ten or more.
enum class DigitShape { NotDigits, Number, Rejected };

DigitShape read_digit_token(std::string_view w, std::uint64_t& value) {
  if (w.empty() || !base::is_ascii_digit(w[0])) return DigitShape::NotDigits;
  if (!std::all_of(w.begin(), w.end(),
                   [](char c) { return base::is_ascii_digit(c) || c == '.'; })) {
    return DigitShape::NotDigits;
  }
  // "0312": a code written with its zero (a resolution, a ward), kept as written.
  if (w.size() > 1 && w[0] == '0' && base::is_ascii_digit(w[1])) return DigitShape::Rejected;
  std::size_t group = 0;
  bool after_point = false;
  std::uint64_t v = 0;
  for (char c : w) {
    if (c == '.') {
      if (after_point ? group != 3 : group > 3 || w[0] == '0') return DigitShape::Rejected;
      after_point = true;
      group = 0;
      continue;
    }
    ++group;
    auto digit = static_cast<std::uint64_t>(c - '0');
    if (v > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return DigitShape::Rejected;
    v = v * 10 + digit;
  }
  if (after_point && group != 3) return DigitShape::Rejected;
  value = v;
  return DigitShape::Number;
}

bool is_tens(std::uint64_t v) {
  return v >= 30 && v <= 90 && v % 10 == 0;
}

std::optional<NumberRun> parse_number_run(const Input& in, std::size_t index) {
  auto first = in.word(index);
  if (!first) return std::nullopt;
  std::uint64_t digits = 0;
  switch (read_digit_token(*first, digits)) {
    case DigitShape::Number:
      return NumberRun{digits, 1, false};
    case DigitShape::Rejected:
      return std::nullopt;
    case DigitShape::NotDigits:
      break;
  }
  if (!is_number_word(*first) || is_million_word(*first)) return std::nullopt;

  std::uint64_t units = 0, thousands = 0, millions = 0;
  std::optional<std::uint64_t> last;  // value of the previous token when it was a value word
  bool after_y = false;
  std::size_t k = index;
  while (auto w = in.word(k)) {
    if (auto v = number_word_value(*w)) {
      bool taken = *v < 10    ? units % 10 == 0 && (units % 100 == 0 || after_y)
                   : *v < 100 ? units % 100 == 0
                              : units == 0;
      if (!taken) break;
      units += *v;
      last = *v;
      after_y = false;
      ++k;
    } else if (*w == "y") {
      auto next = in.word(k + 1);
      auto unit = next ? number_word_value(*next) : std::nullopt;
      if (!last || !is_tens(*last) || !unit || *unit < 1 || *unit > 9) break;
      after_y = true;
      last.reset();
      ++k;
    } else if (*w == "mil") {
      thousands += (units == 0 ? 1 : units) * 1000;
      units = 0;
      last.reset();
      ++k;
    } else if (is_million_word(*w)) {
      std::uint64_t base = thousands + units;
      millions += (base == 0 ? 1 : base) * 1'000'000;
      thousands = 0;
      units = 0;
      last.reset();
      ++k;
    } else {
      break;
    }
  }
  std::size_t count = k - index;
  bool lone = count == 1 && (*first == "un" || *first == "una" || *first == "uno");
  return NumberRun{units + thousands + millions, count, lone};
}

std::string group_thousands(std::uint64_t value) {
  std::string digits = std::to_string(value);
  if (digits.size() <= 4) return digits;
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

std::string two_digits(std::uint64_t v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

// The number phrase at `index`, whose integer run `r` is already read.
SpokenNumber spoken_number_from(const Input& in, std::size_t index, const NumberRun& r) {
  SpokenNumber n{group_thousands(r.value), r.tokens, r.value, r.tokens, r.lone_article};
  std::size_t j = index + r.tokens;
  auto sep = in.word(j);
  if (!sep || (*sep != "coma" && *sep != "punto" && *sep != "con")) return n;
  auto f = parse_number_run(in, j + 1);
  if (!f) return n;
  if (*sep == "con") {
    auto unit = in.word(j + 1 + f->tokens);
    if (!unit || !listed(*unit, METRE_WORDS)) return n;
  }
  std::size_t k = j + 1;
  std::string fraction;
  while (in.word_is(k, "cero")) {
    fraction += '0';
    ++k;
  }
  // A fraction of zeros alone ("treinta y seis coma cero grados") is kept as those zeros.
  if (auto g = parse_number_run(in, k)) {
    fraction += std::to_string(g->value);
    k += g->tokens;
  }
  n.text = std::to_string(r.value) + "," + fraction;
  n.tokens = k - index;
  return n;
}

std::optional<SpokenNumber> parse_spoken_number(const Input& in, std::size_t index) {
  auto r = parse_number_run(in, index);
  if (!r) return std::nullopt;
  return spoken_number_from(in, index, *r);
}

std::optional<std::pair<std::string_view, std::size_t>> match_unit_phrase(const Input& in,
                                                                          std::size_t index) {
  for (const auto& phrase : UNIT_PHRASES) {
    std::string_view rest = phrase.words;
    std::size_t k = index;
    bool matched = true;
    while (!rest.empty()) {
      std::size_t blank = rest.find(' ');
      std::string_view expected = rest.substr(0, blank);
      rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
      if (!in.word_is(k, expected)) {
        matched = false;
        break;
      }
      ++k;
    }
    if (matched) return std::pair{phrase.symbol, k - index};
  }
  return std::nullopt;
}

// A number part of a code, its leading zeros kept as digits: "cero cincuenta" is 050.
std::optional<std::pair<std::string, std::size_t>> code_part(const Input& in, std::size_t k) {
  const std::size_t start = k;
  std::string text;
  while (in.word_is(k, "cero")) {
    text += '0';
    ++k;
  }
  // Digits said one by one, "cero cinco cero" (050); a digit before "mil" or "y" starts a
  // number.
  std::string said;
  std::size_t end = k;
  while (auto w = in.word(end)) {
    const auto digit = digit_word_value(*w);
    if (!digit) break;
    if (auto after = in.word(end + 1); after && (is_multiplier(*after) || *after == "y")) break;
    said += static_cast<char>('0' + *digit);
    ++end;
  }
  if (said.size() >= 2) {
    text += said;
    k = end;
  } else if (const auto r = parse_number_run(in, k)) {
    text += std::to_string(r->value);
    k += r->tokens;
  }
  if (k == start) return std::nullopt;
  return std::pair{std::move(text), k - start};
}

// The parts of a code after each "guion" from k appended to `text`; the index after them.
std::size_t append_hyphen_parts(const Input& in, std::string& text, std::size_t k) {
  while (in.word_is(k, "guion")) {
    auto next = code_part(in, k + 1);
    if (!next) break;
    text += '-';
    text += next->first;
    k += 1 + next->second;
  }
  return k;
}

class Converter {
 public:
  Converter(const Tokens& tokens, bool is_law) : in_(tokens), is_law_(is_law) {
    out_.reserve(tokens.size());
    for (std::size_t k = 0; k < in_.size() && !said_guion_; ++k)
      said_guion_ = in_.word_is(k, "guion");
  }

  Tokens run() {
    std::size_t i = 0;
    while (i < in_.size()) i = step(i);
    return std::move(out_);
  }

 private:
  void push_word(std::string text) {
    prev_word_ = lower_word(text);
    out_.push_back(Token::word(std::move(text)));
  }
  void copy(std::size_t from, std::size_t to) {  // [from, to)
    for (std::size_t k = from; k < to && k < in_.size(); ++k) {
      out_.push_back(in_.token(k));
      if (auto w = in_.word(k)) prev_word_ = std::string(*w);
    }
  }

  // Lower-case Word texts among the last `count` output tokens.
  template <std::size_t N>
  bool recent_word_in(std::size_t count, const std::string_view (&list)[N]) const {
    std::size_t first = out_.size() > count ? out_.size() - count : 0;
    for (std::size_t k = first; k < out_.size(); ++k) {
      if (out_[k].is_word() && listed(lower_word(out_[k].text), list)) return true;
    }
    return false;
  }

  std::size_t step(std::size_t i);
  bool after_identifier() const;
  bool is_identifier(std::size_t i) const;
  std::optional<std::size_t> vitamin_name(std::size_t i);
  std::optional<std::size_t> court_ruling(std::size_t i);
  std::optional<std::size_t> dotted_number(std::size_t i, const NumberRun& r);
  std::optional<std::size_t> code_number(std::size_t i);
  std::optional<std::size_t> hyphenated_number(std::size_t i);
  std::optional<std::size_t> negative_score(std::size_t i);

  Input in_;
  bool is_law_;
  bool said_guion_ = false;  // most texts join no numbers with "guion"
  Tokens out_;
  std::string prev_word_;  // lower-case text of the last Word in the output
};

// Whether the output ends with an identifier word, "historia clínica" or the sign "No.",
// maybe followed by a colon.
bool Converter::after_identifier() const {
  if (listed(std::string_view(prev_word_), IDENTIFIER_WORDS)) return true;
  std::size_t end = out_.size();
  if (end > 0 && out_[end - 1].is_punct(":")) --end;
  if (end >= 2 && out_[end - 1].is_punct(".") && out_[end - 2].is_word() &&
      out_[end - 2].text == "No") {
    return true;
  }
  if (prev_word_ != "clínica") return false;
  std::size_t words = 0;
  for (auto k = out_.rbegin(); k != out_.rend(); ++k) {
    if (!k->is_word()) continue;
    if (++words == 2) return lower_word_is(k->text, "historia");
  }
  return false;
}

// Digits written by the recogniser after an identifier, kept as written.
bool Converter::is_identifier(std::size_t i) const {
  auto w = in_.word(i);
  return w && !w->empty() && base::is_ascii_digit(w->front()) && after_identifier();
}

// The single number right after "vitamina b" joins the letter: "B12".
std::optional<std::size_t> Converter::vitamin_name(std::size_t i) {
  if (prev_word_.size() != 1 || out_.size() < 2 || !out_.back().is_word() ||
      !out_[out_.size() - 2].is_word()) {
    return std::nullopt;
  }
  const VitaminLetter* vitamin = nullptr;
  for (const auto& v : VITAMIN_LETTERS) {
    if (v.letter == prev_word_) vitamin = &v;
  }
  if (!vitamin) return std::nullopt;
  const std::string name = lower_word(out_[out_.size() - 2].text);
  if (!listed(std::string_view(name), VITAMIN_WORDS) ||
      (name == "complejo" && vitamin->letter != "b")) {
    return std::nullopt;
  }
  auto w = in_.word(i);
  if (!w) return std::nullopt;
  std::uint64_t value = 0;
  if (read_digit_token(*w, value) != DigitShape::Number) {
    auto v = number_word_value(*w);
    if (!v) return std::nullopt;
    value = *v;
  }
  const std::string digits = std::to_string(value);
  if (vitamin->names.find(" " + digits + " ") == std::string_view::npos) return std::nullopt;
  if (auto after = in_.word(i + 1);
      after && (listed(*after, COUNT_WORDS) || listed(*after, UNIT_WORDS))) {
    return std::nullopt;
  }
  out_.back().text = upper_word(vitamin->letter) + digits;
  prev_word_ = lower_word(out_.back().text);
  return i + 1;
}

// "sentencia t cuatrocientos seis" gives "sentencia T-406", capitalised only where a
// sentence starts.
std::optional<std::size_t> Converter::court_ruling(std::size_t i) {
  auto kind = in_.word(i);
  if (!kind || kind->size() > 2 ||
      (kind->front() != 't' && kind->front() != 'c' && kind->front() != 's') ||
      !listed(*kind, RULING_KINDS)) {
    return std::nullopt;
  }
  if (out_.empty() || !out_.back().is_word() || lower_word(out_.back().text) != "sentencia") {
    return std::nullopt;
  }
  auto r = parse_number_run(in_, i + 1);
  if (!r) return std::nullopt;
  out_.back().text = "sentencia";
  push_word(upper_word(*kind) + "-" + std::to_string(r->value));
  return i + 1 + r->tokens;
}

// Numbers joined by "punto" that cannot be a decimal: three or more ("dos punto dos punto
// cuatro" is 2.2.4), or two after an article word in legal text.
std::optional<std::size_t> Converter::dotted_number(std::size_t i, const NumberRun& r) {
  if (!in_.word_is(i + r.tokens, "punto")) return std::nullopt;
  std::string text = std::to_string(r.value);
  std::size_t parts = 1;
  std::size_t end = i + r.tokens;
  while (in_.word_is(end, "punto")) {
    auto next = parse_number_run(in_, end + 1);
    if (!next) break;
    text += '.';
    text += std::to_string(next->value);
    ++parts;
    end += 1 + next->tokens;
  }
  const bool article = is_law_ && listed(std::string_view(prev_word_), ARTICLE_NUMBERING_WORDS);
  if (parts < 3 && !(parts == 2 && article)) return std::nullopt;
  push_word(std::move(text));
  return end;
}

// Numbers said in groups after a code word ("teléfono trescientos quince cuatro veinte
// treinta y dos diez", "habitación tres cero cinco") joined into one: 315 420 3210, 305.
// Only groups of number words right after the word are joined; a group followed by a unit
// or a count is a quantity and ends them.
std::optional<std::size_t> Converter::code_number(std::size_t i) {
  if (out_.empty() || !out_.back().is_word() || !code_words().may_hold(prev_word_) ||
      !code_words().contains(prev_word_)) {
    return std::nullopt;
  }
  std::string digits;
  std::size_t groups = 0;
  std::size_t k = i;
  while (auto w = in_.word(k)) {
    if (w->empty() || base::is_ascii_digit(w->front())) break;
    // "cero" is a digit of its own: "tres cero cero uno" is 3001, not 31.
    const auto r = *w == "cero" ? std::optional(NumberRun{0, 1, false}) : parse_number_run(in_, k);
    if (!r) break;
    const std::size_t end = k + r->tokens;
    if (auto after = in_.word(end);
        after && (listed(*after, UNIT_WORDS) || listed(*after, COUNT_WORDS) ||
                  match_unit_phrase(in_, end))) {
      break;
    }
    digits += std::to_string(r->value);
    ++groups;
    k = end;
  }
  if (groups < 2) return std::nullopt;
  const std::size_t joined = k;
  if (said_guion_) k = append_hyphen_parts(in_, digits, k);
  if (k == joined && digits.size() == 10 && code_words().mark(prev_word_) == "teléfono") {
    push_word(digits.substr(0, 3));
    push_word(digits.substr(3, 3));
    push_word(digits.substr(6));
  } else {
    push_word(std::move(digits));
  }
  return k;
}

// Numbers joined by "guion" ("once guion cuarenta", "cero cincuenta guion ciento veintitrés
// mil cuatrocientos cincuenta y seis") written as one code: 11-40, 050-123456. After a
// street and its number, "número" is written "n.º" (calle 82 n.º 11-40); a listed acronym
// right before takes the code: "pcsja veinte guion once mil" is PCSJA20-11000.
std::optional<std::size_t> Converter::hyphenated_number(std::size_t i) {
  if (!said_guion_) return std::nullopt;
  auto first = code_part(in_, i);
  if (!first || !in_.word_is(i + first->second, "guion")) return std::nullopt;
  std::string text = std::move(first->first);
  const std::size_t end = append_hyphen_parts(in_, text, i + first->second);
  if (end == i + first->second) return std::nullopt;
  const std::size_t n = out_.size();
  if (n >= 3 && (prev_word_ == "número" || prev_word_ == "numero") && out_[n - 1].is_word() &&
      out_[n - 2].is_word() && !out_[n - 2].text.empty() && out_[n - 3].is_word() &&
      street_words().contains(lower_word(out_[n - 3].text))) {
    // The street's number, left a word when small ("carrera siete"), is written in digits.
    std::string& street_number = out_[n - 2].text;
    const auto value = base::is_ascii_digit(street_number.front())
                           ? std::nullopt
                           : number_word_value(lower_word(street_number));
    if (value) street_number = std::to_string(*value);
    if (base::is_ascii_digit(street_number.front())) out_[n - 1].text = "n.º";
  }
  if (n >= 1 && out_[n - 1].is_word() && glued_acronyms().may_hold(prev_word_) &&
      glued_acronyms().contains(prev_word_)) {
    out_.pop_back();
    text.insert(0, upper_word(prev_word_));
  }
  push_word(std::move(text));
  return end;
}

// "menos" before the value of a listed score, right after it or after its "de", is the
// minus sign: "T-score de menos dos coma ocho" is T-score de −2,8.
std::optional<std::size_t> Converter::negative_score(std::size_t i) {
  if (!in_.word_is(i, "menos")) return std::nullopt;
  const std::size_t n = out_.size();
  const bool after_score = is_graded_scale(prev_word_) ||
                           (prev_word_ == "de" && n >= 2 && out_[n - 1].is_word() &&
                            out_[n - 2].is_word() && is_graded_scale(lower_word(out_[n - 2].text)));
  if (!after_score) return std::nullopt;
  const auto value = parse_spoken_number(in_, i + 1);
  if (!value) return std::nullopt;
  push_word("−" + value->text);
  return i + 1 + value->tokens;
}

std::size_t Converter::step(std::size_t i) {
  if (auto end = vitamin_name(i)) return *end;
  if (auto end = court_ruling(i)) return *end;
  const auto run = parse_number_run(in_, i);
  if (run) {
    if (auto end = code_number(i)) return *end;
    if (auto end = hyphenated_number(i)) return *end;
  }
  if (auto end = negative_score(i)) return *end;

  // A string of four or more digit words ("tres cero cero uno") is one number as said.
  {
    std::size_t k = i;
    std::string digits;
    while (auto w = in_.word(k)) {
      auto d = digit_word_value(*w);
      if (!d) break;
      if (auto after = in_.word(k + 1); after && is_multiplier(*after)) break;
      digits += static_cast<char>('0' + *d);
      ++k;
    }
    if (digits.size() >= 4) {
      push_word(std::move(digits));
      return k;
    }
  }

  if (is_identifier(i)) {
    copy(i, i + 1);
    return i + 1;
  }

  if (run) {
    if (auto end = dotted_number(i, *run)) return *end;
  }
  const auto n = run ? std::optional(spoken_number_from(in_, i, *run)) : std::nullopt;
  if (!n) {
    copy(i, i + 1);
    return i + 1;
  }
  const bool is_decimal = n->text.find(',') != std::string::npos;
  const std::size_t a = i + n->tokens;
  const std::string_view next = in_.word(a).value_or("");
  const std::string prev = prev_word_;

  // Clock time: "las tres y cuarenta", "ocho y treinta de la mañana".
  if (n->integer_tokens == 1 && !is_decimal && n->value >= 1 && n->value <= 12 && next == "y") {
    auto m = parse_number_run(in_, a + 1);
    bool day_part = false;
    if (m) {
      std::size_t after = a + 1 + m->tokens;
      auto part = in_.word(after + 2);
      day_part = in_.word_is(after, "de") && in_.word_is(after + 1, "la") && part &&
                 listed(*part, DAY_PARTS);
    }
    if (day_part || prev == "la" || prev == "las") {
      if (!m) {
        copy(i, a + 1);
        return a + 1;
      }
      std::size_t end = a + 1 + m->tokens;
      if (m->value < 13 || m->value > 59) {
        copy(i, end);
        return end;
      }
      push_word(std::to_string(n->value) + ":" + two_digits(m->value));
      return end;
    }
  }

  // Blood pressure: "ciento veinte sobre ochenta".
  if (next == "sobre") {
    if (auto s = parse_spoken_number(in_, a + 1)) {
      push_word(n->text + "/" + s->text);
      std::size_t end = a + 1 + s->tokens;
      if (!match_unit_phrase(in_, end) && recent_word_in(4, PRESSURE_CONTEXT_WORDS)) {
        push_word("mmHg");
      }
      return end;
    }
  }

  const auto unit_phrase = match_unit_phrase(in_, a);
  const bool money = next == "pesos" || (next == "de" && in_.word_is(a + 1, "pesos"));
  const auto after_next = in_.word(a + 1);
  const bool date = next == "de" && after_next && listed(*after_next, MONTH_NAMES);
  const bool celsius = after_next && listed(*after_next, CELSIUS_WORDS);
  const bool temperature =
      (next == "grado" || next == "grados") && (celsius || recent_word_in(6, TEMPERATURE_WORDS));
  const bool year_without_enye = (next == "ano" || next == "anos") && !n->lone_article;
  // "anos" and "ano" after a number are años and año written without their ñ.
  const bool unit_word = listed(next, UNIT_WORDS) || year_without_enye;
  const bool context =
      listed(std::string_view(prev), NUMBER_CONTEXT_WORDS) || is_graded_scale(prev);

  bool convert = unit_phrase || money || date || is_decimal || temperature || unit_word ||
                 context || (n->value >= 11 && !n->lone_article);
  if (n->lone_article) {
    bool quantity = context || date || unit_word || unit_phrase;
    // "una coma" and "un punto" also name punctuation marks; only "uno" starts a decimal.
    convert = quantity || (is_decimal && in_.word_is(i, "uno"));
  }
  if (!convert) {
    copy(i, a);
    return a;
  }

  if (money) {
    std::string text = "$";
    const std::string& digits = n->text;
    if (!is_decimal && n->value > 999 && digits.find('.') == std::string::npos) {
      // "$1.500": a thousands point even for four digits
      text.append(digits, 0, digits.size() - 3);
      text += '.';
      text.append(digits, digits.size() - 3, 3);
    } else {
      text += digits;
    }
    push_word(std::move(text));
    return next == "de" ? a + 2 : a + 1;
  }
  if (temperature) {
    push_word(n->text);
    out_.push_back(Token::punct("°C"));
    return celsius ? a + 2 : a + 1;
  }
  if (unit_phrase) {
    auto [symbol, count] = *unit_phrase;
    std::size_t end = a + count;
    std::string text = n->text;
    // Height: "un metro con setenta" is 1,70 m.
    if (symbol == "m" && !is_decimal && n->value < 3 && in_.word_is(end, "con")) {
      if (auto c = parse_number_run(in_, end + 1); c && c->value >= 1 && c->value <= 99) {
        text = std::to_string(n->value) + "," + two_digits(c->value);
        end += 1 + c->tokens;
      }
    }
    push_word(std::move(text));
    out_.push_back(Token::punct(std::string(symbol)));
    return end;
  }
  push_word(!is_decimal && after_identifier() ? std::to_string(n->value) : n->text);
  if (year_without_enye) {
    std::string year = in_.token(a).text;
    if (year.size() != next.size()) year = next;
    year.replace(1, 1, year[1] == 'N' ? "Ñ" : "ñ");  // a-n-o(s)
    push_word(std::move(year));
    return a + 1;
  }
  return a;
}

}  // namespace

bool is_number_word(std::string_view lower_word) {
  return number_word_value(lower_word).has_value() || is_multiplier(lower_word);
}

std::optional<std::uint64_t> number_word_value_of(std::string_view lower_word) {
  return number_word_value(lower_word);
}

Tokens convert_spoken_numbers(const Tokens& tokens, bool is_law) {
  return Converter(tokens, is_law).run();
}

}  // namespace talmora::text
