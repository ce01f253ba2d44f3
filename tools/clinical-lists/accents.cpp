#include "accents.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "talmora/base/unicode.hpp"
#include "words.hpp"

namespace clinical_lists {
namespace base = talmora::base;

namespace {

// Calls `on_word` for each maximal run of alphabetic characters and `on_other` for each
// run of other characters, in order.
template <typename OnWord, typename OnOther>
void walk_words(std::string_view text, OnWord on_word, OnOther on_other) {
  const std::u32string chars = base::to_u32(text);
  std::size_t i = 0;
  while (i < chars.size()) {
    const bool letter = base::is_alphabetic(chars[i]);
    std::size_t j = i;
    while (j < chars.size() && base::is_alphabetic(chars[j]) == letter) ++j;
    const std::string piece = base::to_utf8(std::u32string_view(chars).substr(i, j - i));
    if (letter) {
      on_word(piece);
    } else {
      on_other(piece);
    }
    i = j;
  }
}

bool is_vowel(char32_t c) {
  return std::u32string_view(U"aeiouáéíóúü").find(c) != std::u32string_view::npos;
}

constexpr std::u32string_view kAcute = U"áéíóú";
constexpr std::u32string_view kPlainVowels = U"aeiou";

std::size_t vowel_groups(const std::u32string& w) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (is_vowel(w[i]) && (i == 0 || !is_vowel(w[i - 1]))) ++n;
  }
  return n;
}

std::u32string without_accents(std::u32string w) {
  for (char32_t& c : w) {
    if (const std::size_t k = kAcute.find(c); k != std::u32string_view::npos) c = kPlainVowels[k];
  }
  return w;
}

// An accented verb form with an enclitic pronoun (méntales, anímales) that shadows a plain
// adjective or noun of the same letters.
bool is_enclitic_verb(const std::u32string& w, const Dictionary& dictionary) {
  static const std::u32string_view kClitics[] = {U"selos", U"selas", U"les", U"los", U"las", U"nos",
                                                 U"le",    U"lo",    U"la",  U"se",  U"me",  U"te"};
  for (std::u32string_view clitic : kClitics) {
    if (w.size() <= clitic.size() + 2 || !std::u32string_view(w).ends_with(clitic)) continue;
    const std::u32string stem = without_accents(w.substr(0, w.size() - clitic.size()));
    if (dictionary.accepts(base::to_utf8(stem))) return true;
  }
  return false;
}

// Preference among the dictionary's spellings of one key, lowest first (`plain_valid`:
// the dictionary accepts the word unaccented): an accent inside
// the word that is not a hiatus (médico, hepática, riñón); the unaccented word; a hiatus
// accent (continúa, tenía), the accent of a one-syllable word (él, más) or of a verb with
// an enclitic pronoun: forms clinical names rarely use. An accent on the last letter
// (medicó, practicá) and the conditional (segmentarías) are verb forms, never chosen.
int rank(std::string_view form, bool plain_valid, const Dictionary& dictionary) {
  const std::u32string w = base::to_u32(form);
  for (std::u32string_view conditional : {U"ría", U"rías", U"rían", U"ríamos"}) {
    if (std::u32string_view(w).ends_with(conditional)) return 3;
  }
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (kAcute.find(w[i]) == std::u32string_view::npos) continue;
    if (i + 1 == w.size()) return 3;
    const bool weak = w[i] == U'í' || w[i] == U'ú';
    const bool next_vowel = i + 1 < w.size() && is_vowel(w[i + 1]);
    const bool prev_vowel = i > 0 && is_vowel(w[i - 1]);
    if (weak && (next_vowel || prev_vowel)) return 2;
    if (vowel_groups(w) == 1 || is_enclitic_verb(w, dictionary)) return 2;
    // An accent in the last syllable (finés, colón) loses to a valid unaccented word
    // (fines, colon); one further back (médico, término) wins over a verb form.
    bool last_syllable = true;
    for (std::size_t k = i + 1; k < w.size(); ++k) last_syllable = last_syllable && !is_vowel(w[k]);
    if (plain_valid && last_syllable) return 2;
    return 0;
  }
  return 1;
}

// Writes the accent on the vowel group just before position `end` (the start of a
// suffix): on the strong vowel of a diphthong, on the second of two weak vowels.
std::u32string accent_before(std::u32string w, std::size_t end) {
  std::size_t last = end;
  while (last > 0 && !is_vowel(w[last - 1])) --last;
  if (last == 0) return w;
  std::size_t first = last - 1;
  while (first > 0 && is_vowel(w[first - 1])) --first;
  // A u after q, or after g before e or i, is silent.
  if (w[first] == U'u' && first > 0 && (w[first - 1] == U'q' || w[first - 1] == U'g') &&
      last - first > 1) {
    ++first;
  }
  std::size_t target = last - 1;
  if (last - first >= 2) {
    const auto strong = [](char32_t c) { return c == U'a' || c == U'e' || c == U'o'; };
    const char32_t a = w[last - 2];
    const char32_t b = w[last - 1];
    target = strong(a) && !strong(b) ? last - 2 : last - 1;
  }
  if (const std::size_t k = kPlainVowels.find(w[target]); k != std::u32string_view::npos) {
    w[target] = kAcute[k];
  }
  return w;
}

// The accent that the spelling rules give a medical word the dictionary does not know,
// from its suffix; nullopt when no rule applies.
std::optional<std::u32string> rule_accent(const std::u32string& w) {
  // Suffixes that carry their own accent.
  static const std::pair<std::u32string_view, std::u32string_view> kFixed[] = {
      {U"patias", U"patías"},     {U"patia", U"patía"},       {U"tomias", U"tomías"},
      {U"tomia", U"tomía"},       {U"logias", U"logías"},     {U"logia", U"logía"},
      {U"grafias", U"grafías"},   {U"grafia", U"grafía"},     {U"metrias", U"metrías"},
      {U"metria", U"metría"},     {U"somias", U"somías"},     {U"somia", U"somía"},
      {U"cion", U"ción"},         {U"sion", U"sión"},         {U"xion", U"xión"},
      {U"genesis", U"génesis"},   {U"torax", U"tórax"},       {U"tonias", U"tonías"},
      {U"tonia", U"tonía"},       {U"fonias", U"fonías"},     {U"fonia", U"fonía"},
      {U"tropias", U"tropías"},   {U"tropia", U"tropía"},     {U"manias", U"manías"},
      {U"mania", U"manía"},       {U"nomias", U"nomías"},     {U"nomia", U"nomía"},
      {U"ploidias", U"ploidías"}, {U"ploidia", U"ploidía"},   {U"clonias", U"clonías"},
      {U"clonia", U"clonía"},     {U"eitis", U"eítis"},       {U"iitis", U"iítis"},
      {U"einas", U"eínas"},       {U"eina", U"eína"},         {U"oinas", U"oínas"},
      {U"oina", U"oína"},         {U"iparos", U"íparos"},     {U"iparo", U"íparo"},
      {U"iparas", U"íparas"},     {U"ipara", U"ípara"},       {U"ureter", U"uréter"},
      {U"cervix", U"cérvix"},     {U"cirugias", U"cirugías"}, {U"cirugia", U"cirugía"}};
  // -opía (diplopía, miopía), but not the -scopia of the endoscopies.
  for (std::u32string_view plain : {U"opias", U"opia"}) {
    if (w.size() > plain.size() + 1 && std::u32string_view(w).ends_with(plain) &&
        !std::u32string_view(w).ends_with(std::u32string(U"sc") + std::u32string(plain))) {
      // Keep "op", write "í" for the "i", keep the rest ("a" or "as").
      return w.substr(0, w.size() - plain.size() + 2) + U"í" + std::u32string(plain.substr(3));
    }
  }
  for (const auto& [plain, accented] : kFixed) {
    if (w.size() > plain.size() + 1 && std::u32string_view(w).ends_with(plain)) {
      return w.substr(0, w.size() - plain.size()) + std::u32string(accented);
    }
  }
  // Suffixes whose preceding syllable takes the accent (esdrújulas).
  static const std::u32string_view kBefore[] = {
      U"icamente", U"icos",  U"icas",  U"ico",  U"ica",   U"ulos",  U"ulas", U"ulo",  U"ula",
      U"eos",      U"eas",   U"eo",    U"ea",   U"genos", U"genas", U"geno", U"gena", U"lisis",
      U"fisis",    U"filis", U"podos", U"podo", U"filos", U"filas", U"filo", U"fila"};
  for (std::u32string_view suffix : kBefore) {
    if (w.size() <= suffix.size() + 1 || !std::u32string_view(w).ends_with(suffix)) continue;
    const std::size_t at = w.size() - suffix.size();
    const std::u32string_view stem = std::u32string_view(w).substr(0, at);
    const bool vowel_suffix = is_vowel(suffix.front());
    // proteico, heroico: a vowel before -ico keeps the stress on it, unwritten.
    if (vowel_suffix && is_vowel(w[at - 1])) return std::nullopt;
    if (vowel_suffix && vowel_groups(w) < 3) return std::nullopt;
    if (suffix.front() == U'e') {
      // Only the adjective endings -áneo, -íneo, -íngeo, -áceo, -ídeo, -óseo, -íteo:
      // peritoneo, diarrea, disnea and tiroideo have no written accent.
      static const std::u32string_view kStems[] = {U"an", U"in", U"ing", U"ac",
                                                   U"id", U"os", U"it"};
      bool known_stem = false;
      for (std::u32string_view s : kStems) known_stem = known_stem || stem.ends_with(s);
      if (!known_stem || stem.ends_with(U"oid")) return std::nullopt;
    }
    return accent_before(w, at);
  }
  return std::nullopt;
}

}  // namespace

void SpellingVotes::add_text(std::string_view text) {
  walk_words(
      base::to_lower(text),
      [this](const std::string& w) {
        if ((count_plain_ || has_marked_letter(w)) && is_spanish_letters(w) &&
            count_acute(w) <= 1) {
          ++counts_[plain_key(w)][w];
        }
      },
      [](const std::string&) {});
}

std::optional<std::string> SpellingVotes::majority(std::string_view word) const {
  const auto it = counts_.find(plain_key(word));
  if (it == counts_.end()) return std::nullopt;
  const std::pair<const std::string, int>* best = nullptr;
  for (const auto& entry : it->second) {
    if (best == nullptr || entry.second > best->second) best = &entry;
  }
  return best->first;
}

AccentRestorer::AccentRestorer(const Dictionary& dictionary,
                               std::map<std::string, std::string> overrides)
    : dictionary_(dictionary), overrides_(std::move(overrides)) {}

std::string AccentRestorer::word(std::string_view lower_word, const SpellingVotes* votes) const {
  if (auto it = overrides_.find(std::string(lower_word)); it != overrides_.end()) {
    return it->second;
  }
  if (has_marked_letter(lower_word)) return std::string(lower_word);
  const bool plain_valid = dictionary_.accepts(std::string(lower_word));
  if (votes != nullptr && !plain_valid) {
    // The table's spelling of a word that is wrong unaccented, unless the dictionary
    // knows the word and rejects that spelling too.
    if (auto spelled = votes->majority(lower_word)) {
      if (dictionary_.forms_of(*spelled).empty() || dictionary_.accepts(*spelled)) {
        return *spelled;
      }
    }
  }
  const auto& forms = dictionary_.forms_of(lower_word);
  const std::string* best = nullptr;
  int best_rank = 0;
  for (const std::string& form : forms) {
    const int r = rank(form, plain_valid, dictionary_);
    if (r < 3 && (best == nullptr || r < best_rank)) {
      best = &form;
      best_rank = r;
    }
  }
  if (best != nullptr) return *best;
  if (forms.empty()) {
    if (auto ruled = rule_accent(base::to_u32(lower_word))) return base::to_utf8(*ruled);
  }
  return std::string(lower_word);
}

std::string AccentRestorer::text(std::string_view lower_text, const SpellingVotes* votes) const {
  std::string out;
  walk_words(
      lower_text, [&](const std::string& w) { out += word(w, votes); },
      [&](const std::string& other) { out += other; });
  return out;
}

}  // namespace clinical_lists
