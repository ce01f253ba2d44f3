#include "talmora/text/pipeline/phrase_dictionary.hpp"

#include <algorithm>
#include <vector>

#include "talmora/base/unicode.hpp"
#include "word_case.hpp"

namespace talmora::text {
namespace {

constexpr char kKeySeparator = '\n';

void load_line(PhraseDictionary& dictionary, std::string_view line) {
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string_view trimmed = base::trim_white_space(line);
  if (trimmed.empty() || trimmed.front() == '#') return;
  std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return;
  std::vector<std::string_view> words = base::split_words(line.substr(0, tab));
  if (words.empty()) return;
  std::string key;
  std::string first;
  for (std::string_view w : words) {
    if (!key.empty()) key += kKeySeparator;
    std::string lower = lower_word(w);
    if (first.empty()) first = lower;
    key += lower;
  }
  dictionary.max_key_words = std::max(dictionary.max_key_words, words.size());
  if (dictionary.entries.contains(key)) return;
  std::size_t& longest = dictionary.longest_key_from[first];
  longest = std::max(longest, words.size());
  Tokens written = tokenize(base::trim_white_space(line.substr(tab + 1)));
  // tokenize leaves room for many more tokens than an entry's few words: kept for every
  // entry, that room was most of a user's dictionary.
  written.shrink_to_fit();
  dictionary.entries.emplace(std::move(key), std::move(written));
}

}  // namespace

void load_dictionary_layer(PhraseDictionary& dictionary, std::string_view layer_text) {
  std::size_t start = 0;
  while (start <= layer_text.size()) {
    std::size_t lf = layer_text.find('\n', start);
    if (lf == std::string_view::npos) lf = layer_text.size();
    load_line(dictionary, layer_text.substr(start, lf - start));
    start = lf + 1;
  }
}

void set_lower_layers(PhraseDictionary& dictionary, const PhraseDictionary& lower_layers) {
  dictionary.lower_layers = &lower_layers;
  dictionary.max_key_words = std::max(dictionary.max_key_words, lower_layers.max_key_words);
}

namespace {

// Where keys begin with one word, in the dictionary and in its lower layers.
struct KeyStart {
  std::size_t longest = 0;
  bool here = false;
  bool below = false;
};

// The lower layers' keys are not copied into each user's dictionary: building one then
// costs only its own entries.
KeyStart key_start(const PhraseDictionary& dictionary, const std::string& word) {
  KeyStart start;
  const auto& own = dictionary.longest_key_from;
  if (!own.empty()) {
    if (auto it = own.find(word); it != own.end()) {
      start.longest = it->second;
      start.here = true;
    }
  }
  if (dictionary.lower_layers) {
    const auto& lower = dictionary.lower_layers->longest_key_from;
    if (auto it = lower.find(word); it != lower.end()) {
      start.longest = std::max(start.longest, it->second);
      start.below = true;
    }
  }
  return start;
}

// The written form of a key in the dictionary or, failing that, in its lower layers,
// asking only those where some key begins with its first word.
const Tokens* find_written(const PhraseDictionary& dictionary, const KeyStart& start,
                           const std::string& key) {
  if (start.here) {
    if (auto it = dictionary.entries.find(key); it != dictionary.entries.end()) return &it->second;
  }
  if (start.below && dictionary.lower_layers) {
    const auto& lower = dictionary.lower_layers->entries;
    if (auto it = lower.find(key); it != lower.end()) return &it->second;
  }
  return nullptr;
}

bool is_empty(const PhraseDictionary& dictionary) {
  for (const PhraseDictionary* d = &dictionary; d; d = d->lower_layers) {
    if (!d->entries.empty()) return false;
  }
  return true;
}

}  // namespace

Tokens apply_dictionary(const PhraseDictionary& dictionary, Tokens tokens) {
  if (is_empty(dictionary)) return tokens;
  std::vector<std::string, TokenAllocator<std::string>> lower(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].is_word()) lower[i] = lower_word(tokens[i].text);
  }
  Tokens out;
  out.reserve(tokens.size());
  std::string key;
  std::size_t i = 0;
  while (i < tokens.size()) {
    // The Word run that starts here, and the longest key its first word begins, bound
    // the windows worth looking up.
    KeyStart start;
    if (tokens[i].is_word()) start = key_start(dictionary, lower[i]);
    const std::size_t limit = start.longest;
    std::size_t run = 0;
    while (run < limit && i + run < tokens.size() && tokens[i + run].is_word()) ++run;
    const Tokens* value = nullptr;
    std::size_t matched = 0;
    for (std::size_t n = run; n >= 1 && !value; --n) {
      key.clear();
      for (std::size_t k = 0; k < n; ++k) {
        if (k > 0) key += kKeySeparator;
        key += lower[i + k];
      }
      if ((value = find_written(dictionary, start, key))) matched = n;
    }
    if (value) {
      out.insert(out.end(), value->begin(), value->end());
      i += matched;
    } else {
      out.push_back(std::move(tokens[i]));
      ++i;
    }
  }
  return out;
}

}  // namespace talmora::text
