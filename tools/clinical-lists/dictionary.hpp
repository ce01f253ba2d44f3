#pragma once
// The Spanish (Colombia) Hunspell dictionary as the generator uses it: every word form it
// accepts (its stems expanded by unmunch from hunspell-tools) and a spell check through
// libhunspell.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Hunspell;

namespace clinical_lists {

class Dictionary {
 public:
  ~Dictionary();
  Dictionary(Dictionary&&) noexcept;
  Dictionary& operator=(Dictionary&&) noexcept;

  // Loads es_CO.aff and es_CO.dic from the folder and expands them with `unmunch`. The
  // error text says what failed.
  static std::optional<Dictionary> load(const std::filesystem::path& folder, std::string& error);

  // The lower-case spellings that share the plain key of `word` and that the dictionary
  // accepts, in byte order: the expanded forms, and the spellings of the key with one
  // written accent, ü after g, or ñ for an n before a vowel that libhunspell accepts
  // (unmunch does not expand every affix of this dictionary).
  const std::vector<std::string>& forms_of(std::string_view word) const;

  // True when some lower-case form has exactly this spelling.
  bool has_form(std::string_view word) const;

  // libhunspell's verdict on the word as written.
  bool accepts(std::string_view word) const;

  // The plain keys (plain_key) of the words and names the dictionary holds that end in one
  // of the plain `endings`, in byte order.
  std::vector<std::string> plain_words_ending_in(const std::vector<std::string>& endings) const;

  // A word the dictionary rejects that is "del" or "por" glued to a word it accepts
  // (deltendón, portener): a typing slip of the source tables.
  bool is_glued_typo(std::string_view word) const;

 private:
  Dictionary() = default;
  std::unique_ptr<Hunspell> engine_;
  std::unordered_map<std::string, std::vector<std::string>> forms_by_key_;
  // The plain keys of the forms written with a capital (Nuria, Bogotá).
  std::unordered_set<std::string> plain_names_;
  // Keys whose spelling variants were already checked with libhunspell.
  mutable std::unordered_map<std::string, std::vector<std::string>> checked_;
};

}  // namespace clinical_lists
