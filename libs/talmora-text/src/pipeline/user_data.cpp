/*
 * Cleans the dictionary entries and templates a user supplies, and converts the dictionary to and
 * from a line-based text. Both sanitizers walk their input in order, normalise the fields, drop
 * items left without content and keep the first item for each comparison key until a maximum count
 * is reached. Entry keys are only lower-cased, so accents still tell them apart, while template
 * keys use the words as folded by normalize_word. Parsed dictionary text passes through the same
 * entry sanitizer before it is returned.
 */
#include "talmora/text/pipeline/user_data.hpp"

#include <string_view>
#include <unordered_set>

#include "talmora/base/unicode.hpp"

namespace talmora::text {

using base::split_words;
using base::take_chars;

namespace {

std::string join_words(std::string_view text) {
  std::string out;
  for (std::string_view w : split_words(text)) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

// Knows lower-case vowels only, so the caller must lower-case first. Other characters pass
// unchanged: ñ stays ñ, and "año" and "ano" remain different words.
char32_t plain_vowel(char32_t c) {
  switch (c) {
    case U'á':
    case U'à':
    case U'ä':
      return U'a';
    case U'é':
    case U'è':
    case U'ë':
      return U'e';
    case U'í':
    case U'ì':
    case U'ï':
      return U'i';
    case U'ó':
    case U'ò':
    case U'ö':
      return U'o';
    case U'ú':
    case U'ù':
    case U'ü':
      return U'u';
    default:
      return c;
  }
}

// Joins the vector of words into one key string; words never contain '\n'.
std::string words_key(const std::vector<std::string>& words) {
  std::string key;
  for (const auto& w : words) {
    key += w;
    // Ending each word keeps {"ab", "c"} and {"a", "bc"} from sharing a key.
    key += '\n';
  }
  return key;
}

}  // namespace

std::string normalize_entry_field(std::string_view text) {
  return take_chars(join_words(text), kMaxEntryFieldChars);
}

std::string normalize_word(std::string_view word) {
  std::u32string out;
  for (char32_t c : base::to_lower(base::to_u32(word))) {
    c = plain_vowel(c);
    // Dropping the rest turns "¡Hola!" into "hola", and a word of punctuation alone into an empty
    // string, which collect_words skips.
    if (base::is_alphanumeric(c)) out.push_back(c);
  }
  return base::to_utf8(out);
}

std::vector<std::string> collect_words(std::string_view text) {
  std::vector<std::string> words;
  for (std::string_view w : split_words(text)) {
    std::string n = normalize_word(w);
    if (!n.empty()) words.push_back(std::move(n));
  }
  return words;
}

std::vector<UserEntry> sanitize_user_entries(const std::vector<UserEntry>& entries) {
  std::vector<UserEntry> kept;
  std::unordered_set<std::string> seen;
  for (const auto& entry : entries) {
    // The limit counts kept entries, so dropped blanks and duplicates use up none of it.
    if (kept.size() >= kMaxDictionaryEntries) break;
    std::string written = normalize_entry_field(entry.written);
    std::string spoken = normalize_entry_field(entry.spoken);
    if (written.empty()) continue;
    // An entry without a spoken form is keyed by its written one, so {"", "Foo"} followed by
    // {"foo", "Bar"} keeps only the first.
    std::string key = base::to_lower(spoken.empty() ? written : spoken);
    if (!seen.insert(std::move(key)).second) continue;
    kept.push_back(UserEntry{std::move(spoken), std::move(written)});
  }
  return kept;
}

std::vector<Template> sanitize_templates(const std::vector<Template>& templates) {
  std::vector<Template> kept;
  std::unordered_set<std::string> seen;
  for (const auto& t : templates) {
    if (kept.size() >= kMaxTemplates) break;
    std::string name = join_words(t.name);
    auto first_words = collect_words(name);
    // A leading "plantilla" is not part of the name: "Plantilla: Control diario" becomes "Control
    // diario". The word alone leaves an empty name, and the template is dropped below.
    if (!first_words.empty() && first_words.front() == "plantilla") {
      auto blank = name.find(' ');
      name = blank == std::string::npos ? std::string() : name.substr(blank + 1);
    }
    name = take_chars(name, kMaxTemplateNameChars);

    std::string text;
    text.reserve(t.text.size());
    for (std::size_t i = 0; i < t.text.size(); ++i) {
      // Only the '\r' of a "\r\n" pair is skipped; a lone one is kept.
      if (t.text[i] == '\r' && i + 1 < t.text.size() && t.text[i + 1] == '\n') continue;
      text += t.text[i];
    }
    text = take_chars(base::trim_white_space(text), kMaxTemplateTextChars);

    // Taken again from the shortened name, so that two names that become equal once cut count as
    // duplicates.
    auto words = collect_words(name);
    if (words.empty() || text.empty()) continue;
    if (!seen.insert(words_key(words)).second) continue;
    kept.push_back(Template{std::move(name), std::move(text)});
  }
  return kept;
}

std::string user_dictionary_to_text(const std::vector<UserEntry>& entries) {
  std::string out = kDictionaryTextHeader;
  out += '\n';
  for (const auto& e : entries) {
    if (!e.spoken.empty()) {
      out += e.spoken;
      out += '\t';
    }
    out += e.written;
    out += '\n';
  }
  return out;
}

std::vector<UserEntry> user_dictionary_from_text(std::string_view text) {
  static constexpr std::string_view kBom = "\xEF\xBB\xBF";
  std::vector<UserEntry> entries;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r' && nl != std::string_view::npos) line.remove_suffix(1);
    while (line.starts_with(kBom)) line.remove_prefix(kBom.size());
    line = base::trim_white_space(line);
    if (line.empty() || line.front() == '#') continue;
    // A tab wins over a semicolon, so "a;b", tab, "c" gives spoken "a;b" and written "c". Only the
    // first separator splits: "x;y;z" gives "x" and "y;z".
    std::size_t split = line.find('\t');
    if (split == std::string_view::npos) split = line.find(';');
    if (split == std::string_view::npos) {
      entries.push_back(UserEntry{"", std::string(line)});
    } else {
      entries.push_back(
          UserEntry{std::string(line.substr(0, split)), std::string(line.substr(split + 1))});
    }
  }
  return sanitize_user_entries(entries);
}

}  // namespace talmora::text
