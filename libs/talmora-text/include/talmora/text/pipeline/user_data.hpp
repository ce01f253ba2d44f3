#pragma once
// The user's personal dictionary and templates: their records, the cleaning rules and
// limits every stored or loaded list obeys, and the plain-text form of the dictionary.
// Limits count characters (code points).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace talmora::text {

// One personal-dictionary entry; an empty `spoken` makes `written` a word that is
// always written so.
struct UserEntry {
  std::string spoken;
  std::string written;
  bool operator==(const UserEntry&) const = default;
};

// One text template, dictated as "plantilla" and its name.
struct Template {
  std::string name;
  std::string text;
  bool operator==(const Template&) const = default;
};

inline constexpr std::size_t kMaxDictionaryEntries = 2000;
inline constexpr std::size_t kMaxEntryFieldChars = 100;
inline constexpr std::size_t kMaxTemplates = 200;
inline constexpr std::size_t kMaxTemplateNameChars = 60;
inline constexpr std::size_t kMaxTemplateTextChars = 5000;

inline constexpr char kDictionaryTextHeader[] =
    "# Diccionario personal: una palabra por línea, o «se dice<TAB>se escribe».";

// White space collapsed to single blanks, then cut to 100 characters.
std::string normalize_entry_field(std::string_view text);
// Lower-cased, accented vowels made plain (ñ stays), only letters and digits kept.
std::string normalize_word(std::string_view word);
// The words of the text after normalize_word, dropping those that become empty.
std::vector<std::string> collect_words(std::string_view text);

std::vector<UserEntry> sanitize_user_entries(const std::vector<UserEntry>& entries);
std::vector<Template> sanitize_templates(const std::vector<Template>& templates);

std::string user_dictionary_to_text(const std::vector<UserEntry>& entries);
std::vector<UserEntry> user_dictionary_from_text(std::string_view text);

}  // namespace talmora::text
