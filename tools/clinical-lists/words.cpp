#include "words.hpp"

#include <map>
#include <optional>

#include "talmora/base/unicode.hpp"
#include "talmora/text/spelling/strip_accents.hpp"

namespace clinical_lists {
namespace base = talmora::base;

std::string lower(std::string_view text) {
  // ASCII text and the lower-case letters of Spanish need no ICU; anything else takes the
  // full Unicode mapping.
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c - 'A' + 'a');
    } else if (c >= 0x80) {
      const bool spanish_lower = c == 0xC3 && i + 1 < out.size() &&
                                 static_cast<unsigned char>(out[i + 1]) >= 0xA0 &&
                                 static_cast<unsigned char>(out[i + 1]) <= 0xBF;
      if (!spanish_lower) return base::to_lower(text);
      ++i;
    }
  }
  return out;
}

namespace {

// plain_key for the letters of Spanish text without ICU: the generator keys some
// eight hundred thousand dictionary forms. nullopt for any other character.
std::optional<std::string> fast_plain_key(std::string_view word) {
  std::string out;
  out.reserve(word.size());
  for (std::size_t i = 0; i < word.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    if (c < 0x80) {
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      continue;
    }
    if (c != 0xC3 || i + 1 >= word.size()) return std::nullopt;
    const unsigned char d = static_cast<unsigned char>(word[++i]);
    switch (d) {
      case 0xA1:
      case 0x81:
        out += 'a';
        break;  // á Á
      case 0xA9:
      case 0x89:
        out += 'e';
        break;  // é É
      case 0xAD:
      case 0x8D:
        out += 'i';
        break;  // í Í
      case 0xB3:
      case 0x93:
        out += 'o';
        break;  // ó Ó
      case 0xBA:
      case 0x9A:
      case 0xBC:
      case 0x9C:
        out += 'u';
        break;  // ú Ú ü Ü
      case 0xB1:
      case 0x91:
        out += 'n';
        break;  // ñ Ñ
      default:
        return std::nullopt;
    }
  }
  return out;
}

}  // namespace

std::string plain_key(std::string_view word) {
  if (auto fast = fast_plain_key(word)) return *std::move(fast);
  std::u32string chars = base::to_u32(talmora::text::strip_accents(base::to_lower(word)));
  for (char32_t& c : chars) {
    if (c == U'ñ') c = U'n';
  }
  return base::to_utf8(chars);
}

bool is_spanish_letters(std::string_view word) {
  static const std::u32string kMarked = U"ñáéíóúü";
  for (char32_t c : base::to_u32(word)) {
    if ((c < U'a' || c > U'z') && kMarked.find(c) == std::u32string::npos) return false;
  }
  return !word.empty();
}

bool has_marked_letter(std::string_view word) {
  for (unsigned char c : word) {
    if (c >= 0x80) return true;
  }
  return false;
}

int count_acute(std::string_view word) {
  static const std::u32string kAcute = U"áéíóúÁÉÍÓÚ";
  int n = 0;
  for (char32_t c : base::to_u32(word)) n += kAcute.find(c) != std::u32string::npos ? 1 : 0;
  return n;
}

std::vector<std::string> split(std::string_view text) {
  std::vector<std::string> words;
  for (std::string_view w : base::split_words(text)) words.emplace_back(w);
  return words;
}

std::string join(const std::vector<std::string>& words, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += separator;
    out += words[i];
  }
  return out;
}

std::string squeeze(std::string_view text) {
  return join(split(text));
}

namespace {

bool is_vowel(char32_t c) {
  return std::u32string_view(U"aeiouáéíóúü").find(c) != std::u32string_view::npos;
}

char32_t without_acute(char32_t c) {
  switch (c) {
    case U'á':
      return U'a';
    case U'é':
      return U'e';
    case U'í':
      return U'i';
    case U'ó':
      return U'o';
    case U'ú':
      return U'u';
    default:
      return c;
  }
}

// Words whose plural moves or adds the written accent, or that Spanish leaves unchanged
// for another reason than a final unstressed s or x.
const std::map<std::u32string, std::u32string>& irregular_plurals() {
  static const std::map<std::u32string, std::u32string> table{
      {U"abdomen", U"abdómenes"},
      {U"foramen", U"forámenes"},
      {U"himen", U"hímenes"},
      {U"lumen", U"lúmenes"},
      {U"origen", U"orígenes"},
      {U"margen", U"márgenes"},
      {U"volumen", U"volúmenes"},
      {U"germen", U"gérmenes"},
      {U"examen", U"exámenes"},
      {U"carácter", U"caracteres"},
      {U"régimen", U"regímenes"},
      {U"espécimen", U"especímenes"},
      {U"hallux", U"hallux"},
      {U"ántrax", U"ántrax"},
      {U"bíceps", U"bíceps"},
      {U"tríceps", U"tríceps"},
      {U"cuádriceps", U"cuádriceps"},
      {U"fórceps", U"fórceps"},
      {U"pie", U"pies"},
      {U"ojo", U"ojos"},
  };
  return table;
}

}  // namespace

std::string plural(std::string_view word) {
  const std::u32string w = base::to_u32(word);
  if (w.empty()) return {};
  if (auto it = irregular_plurals().find(w); it != irregular_plurals().end()) {
    return base::to_utf8(it->second);
  }
  const char32_t last = w.back();
  if (is_vowel(last)) {
    // Stressed í and ú take -es in careful writing but -s in everyday use; the
    // clinical register writes bisturís, so -s for every vowel.
    return base::to_utf8(w + U"s");
  }
  if (last == U's' || last == U'x') {
    // Unstressed final syllable (pelvis, tórax, glúteus): unchanged. A stressed one
    // (compás) takes -es and loses its accent.
    const std::size_t n = w.size();
    if (n >= 2 && std::u32string_view(U"áéíóú").find(w[n - 2]) != std::u32string_view::npos) {
      std::u32string stem = w;
      stem[n - 2] = without_acute(stem[n - 2]);
      return base::to_utf8(stem + U"es");
    }
    return base::to_utf8(w);
  }
  if (last == U'z') return base::to_utf8(w.substr(0, w.size() - 1) + U"ces");
  std::u32string stem = w;
  // A stressed last syllable written with an accent (tendón, riñón) loses it in the plural.
  if (stem.size() >= 2 &&
      std::u32string_view(U"áéíóú").find(stem[stem.size() - 2]) != std::u32string_view::npos) {
    stem[stem.size() - 2] = without_acute(stem[stem.size() - 2]);
  }
  return base::to_utf8(stem + U"es");
}

std::string plural_phrase(std::string_view phrase) {
  static const std::u32string_view kJoins[] = {
      U"de", U"del", U"y", U"e", U"o", U"u", U"con", U"en", U"a", U"al", U"entre", U"sin", U"por"};
  std::vector<std::string> words = split(phrase);
  for (std::string& w : words) {
    const std::u32string u = base::to_u32(w);
    bool stop = false;
    for (std::u32string_view j : kJoins) stop = stop || u == j;
    if (stop) break;
    w = plural(w);
  }
  return join(words);
}

std::string capitalize_words(std::string_view text) {
  std::vector<std::string> words = split(base::to_lower(text));
  for (std::string& w : words) {
    std::u32string u = base::to_u32(w);
    if (u.empty()) continue;
    const std::u32string first = base::to_upper(u.substr(0, 1));
    w = base::to_utf8(first + u.substr(1));
  }
  return join(words);
}

}  // namespace clinical_lists
