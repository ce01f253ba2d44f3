#include "talmora/text/spelling/spell_dictionary.hpp"

#include <hunspell.hxx>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "../pipeline/word_case.hpp"
#include "talmora/base/brief_lock.hpp"
#include "talmora/base/memory_file.hpp"
#include "talmora/base/resident_pages.hpp"
#include "talmora/base/sharded_memo.hpp"
#include "talmora/text/spelling/strip_accents.hpp"

namespace talmora::text {

namespace {

std::string_view first_line(std::string_view text) {
  std::string_view line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The first entry of the word file that carries no affix flags: a plain word that any
// correctly loaded dictionary accepts.
std::string first_plain_word(std::string_view words) {
  std::size_t start = words.find('\n');
  while (start != std::string_view::npos && start + 1 < words.size()) {
    ++start;
    std::size_t end = words.find('\n', start);
    std::string_view line = words.substr(start, end == std::string_view::npos ? end : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.find_first_of("/\t ") == std::string_view::npos) {
      return std::string(line);
    }
    start = end;
  }
  return {};
}

// Loads `count` engines of the same texts, side by side on threads of their own.
base::Result<std::vector<std::unique_ptr<Hunspell>>> load_engines(std::string_view affix,
                                                                  std::string_view words,
                                                                  const std::string& probe,
                                                                  std::size_t count) {
  if (first_line(affix) != "SET UTF-8") {
    return base::error("diccionario: archivo de afijos, línea 1: se esperaba «SET UTF-8»");
  }
  const std::string_view lines = first_line(words);
  if (lines.empty() || lines.find_first_not_of("0123456789") != std::string_view::npos) {
    return base::error(
        "diccionario: archivo de palabras, línea 1: se esperaba el número de palabras");
  }

  // The engine reads its dictionaries from named files only: they are given files that
  // live in memory.
  auto affix_file = base::MemoryFile::create("es_CO.aff", affix);
  auto words_file = base::MemoryFile::create("es_CO.dic", words);
  if (!affix_file || !words_file) {
    return base::error("diccionario: no se pudieron preparar los archivos en memoria");
  }
  const char* affix_path = affix_file->path().c_str();
  const char* words_path = words_file->path().c_str();
  std::vector<std::unique_ptr<Hunspell>> engines(std::max<std::size_t>(count, 1));
  {
    std::vector<std::jthread> loaders;
    for (std::size_t i = 1; i < engines.size(); ++i) {
      loaders.emplace_back([&engines, affix_path, words_path, i] {
        engines[i] = std::make_unique<Hunspell>(affix_path, words_path);
      });
    }
    engines[0] = std::make_unique<Hunspell>(affix_path, words_path);
  }

  for (const std::unique_ptr<Hunspell>& engine : engines) {
    if (engine->get_dict_encoding() != "UTF-8") {
      return base::error("diccionario: archivo de afijos, línea 1: no se pudo leer");
    }
    if (!probe.empty() && !engine->spell(probe)) {
      return base::error("diccionario: archivo de palabras, línea 2: no se pudo leer");
    }
  }
  return engines;
}

// The affix lines that decide how a word without flags is checked (case, ignored and
// converted characters, word breaks); the small engine of a user's words takes only these.
std::string plain_word_affix(std::string_view affix) {
  static constexpr std::string_view kKept[] = {
      "SET", "FLAG", "LANG", "IGNORE", "ICONV", "OCONV", "CHECKSHARPS", "BREAK", "COMPLEXPREFIXES"};
  std::string kept;
  std::size_t start = 0;
  while (start < affix.size()) {
    std::size_t end = affix.find('\n', start);
    if (end == std::string_view::npos) end = affix.size();
    const std::string_view line = affix.substr(start, end - start);
    const std::string_view keyword = line.substr(0, line.find_first_of(" \t\r"));
    if (std::find(std::begin(kKept), std::end(kKept), keyword) != std::end(kKept)) {
      kept.append(line);
      kept += '\n';
    }
    start = end + 1;
  }
  return kept;
}

// The engine's word-break patterns: its default ones unless the affix file sets them.
std::vector<std::string> break_patterns(std::string_view affix) {
  std::vector<std::string> patterns;
  bool set = false;
  std::size_t start = 0;
  while (start < affix.size()) {
    std::size_t end = affix.find('\n', start);
    if (end == std::string_view::npos) end = affix.size();
    std::string_view line = affix.substr(start, end - start);
    start = end + 1;
    if (!line.starts_with("BREAK ") && !line.starts_with("BREAK\t")) continue;
    line.remove_prefix(6);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    line.remove_prefix(first);
    line = line.substr(0, line.find_first_of(" \t\r"));
    if (!set) {
      set = true;  // the first BREAK line gives the count
      continue;
    }
    patterns.emplace_back(line);
  }
  if (!set) patterns = {"-", "^-", "-$"};
  return patterns;
}

bool may_occur_in_word_of_letters(std::string_view pattern) {
  if (pattern.starts_with('^')) pattern.remove_prefix(1);
  if (pattern.ends_with('$')) pattern.remove_suffix(1);
  return !pattern.empty() && std::all_of(pattern.begin(), pattern.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
  });
}

std::size_t letters_of(std::string_view word) {
  return static_cast<std::size_t>(std::count_if(word.begin(), word.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// A word as one line of a word file: a slash would start its flags.
std::string word_file_line(std::string_view word) {
  std::string line;
  for (char c : word) {
    if (c == '/') line += '\\';
    line += c;
  }
  return line;
}

}  // namespace

// Engines of one dictionary with their remembered answers. An engine keeps state of its
// own while it checks a word, so only one thread at a time may call it: each has its own
// lock, and a thread takes the first free one. The remembered answers have locks of their
// own, so that threads whose words are already known never wait for a check.
struct SpellDictionary::Engine {
  explicit Engine(std::vector<std::unique_ptr<Hunspell>> loaded) : checkers(loaded.size()) {
    for (std::size_t i = 0; i < loaded.size(); ++i) checkers[i].hunspell = std::move(loaded[i]);
  }

  using Loader = std::function<base::Result<std::vector<std::unique_ptr<Hunspell>>>()>;

  // One checker whose engine `load` makes when a check first needs it; the words added
  // before that are added to it then.
  explicit Engine(Loader load) : checkers(1), loader(std::move(load)) {}

  struct Checker {
    base::BriefLock mutex;
    std::unique_ptr<Hunspell> hunspell;
  };

  // A locked engine: a free one if there is any, else this thread's usual one.
  std::unique_lock<base::BriefLock> any_checker(Hunspell*& engine) const {
    static std::atomic<std::size_t> next_thread{0};
    thread_local const std::size_t thread_number = next_thread++;
    const std::size_t first = thread_number % checkers.size();
    for (std::size_t i = 0; i < checkers.size(); ++i) {
      Checker& checker = checkers[(first + i) % checkers.size()];
      std::unique_lock lock(checker.mutex, std::try_to_lock);
      if (lock.owns_lock()) {
        engine = checker.hunspell.get();
        return lock;
      }
    }
    // Read under the lock: a user's engine is put in place under it when first needed.
    std::unique_lock lock(checkers[first].mutex);
    engine = checkers[first].hunspell.get();
    return lock;
  }

  bool check(std::string_view word) const {
    if (case_keys && !may_hold(word)) return false;
    if (auto known = checked.find(word)) return *known;
    Hunspell* engine = nullptr;
    const std::unique_lock lock = any_checker(engine);
    if (auto known = checked.find(word)) return *known;  // another thread just checked it
    if (!engine) engine = load_deferred();
    const bool known = engine && engine->spell(std::string(word));
    checked.insert(word, known);
    return known;
  }

  std::vector<std::string> suggest(std::string_view word) const {
    std::lock_guard lock(checkers.front().mutex);
    Hunspell* engine =
        checkers.front().hunspell ? checkers.front().hunspell.get() : load_deferred();
    return engine ? engine->suggest(std::string(word)) : std::vector<std::string>{};
  }

  // Under the only checker's lock. If the engine cannot be made (memory exhausted), it
  // accepts nothing: the words are left out rather than text processing stopping.
  Hunspell* load_deferred() const {
    if (!loader) return nullptr;
    auto loaded = loader();
    loader = nullptr;
    if (!loaded) return nullptr;
    std::unique_ptr<Hunspell>& engine = checkers.front().hunspell;
    engine = std::move(loaded.value().front());
    for (const std::string& word : deferred_words) (void)engine->add(word);
    deferred_words = {};
    return engine.get();
  }

  bool add(std::string_view word) {
    return !add_each(std::span<const std::string_view>(&word, 1)).empty();
  }

  // Adds the words in one pass; the ones the engine took, in order.
  template <class Word>
  std::vector<Word> add_each(std::span<const Word> words) {
    std::vector<Word> added;
    added.reserve(words.size());
    for (const Word& word : words) {
      bool taken = true;
      for (Checker& checker : checkers) {
        std::lock_guard lock(checker.mutex);
        if (!checker.hunspell) {
          // Not made yet: the word goes in when it is. One that the engine then refuses
          // (far too long for it) only passes the case keys to be answered no.
          if (loader) deferred_words.emplace_back(word);
          taken = loader != nullptr;
          break;
        }
        if (checker.hunspell->add(std::string(word)) != 0) {
          taken = false;
          break;
        }
      }
      if (!taken) continue;
      if (case_keys) keep_case_key(word);
      added.push_back(word);
    }
    checked.clear();
    return added;
  }

  // An engine of words without flags, under an affix file that changes no character,
  // accepts a word only in one of its case forms, with or without trailing full stops.
  // The lower case of each added word so stripped lets most words be refused without
  // asking it; only words of ASCII and Latin-1 letters are refused so, since the
  // engine's case forms of those are plain Latin-1 again.
  static std::string case_key_of_added(std::string_view word) {
    while (!word.empty() && word.back() == '.') word.remove_suffix(1);
    return lower_word(word);
  }

  void keep_case_key(std::string_view word) {
    std::string key = case_key_of_added(word);
    std::lock_guard lock(checkers.front().mutex);
    const auto [kept, added] = case_keys->insert(std::move(key));
    if (added) ++accent_keys[strip_accents(*kept)];
  }

  bool may_hold(std::string_view word) const {
    while (!word.empty() && word.back() == '.') word.remove_suffix(1);
    if (std::any_of(word.begin(), word.end(), [](char c) {
          return static_cast<unsigned char>(c) <= ' ' || c == '\'' || c == '-';
        })) {
      return true;
    }
    std::string key(word);
    if (!lower_latin1(key)) return true;
    std::lock_guard lock(checkers.front().mutex);
    return case_keys->contains(key);
  }

  // Whether the engine may accept a word that differs from `word` only in the accents of
  // its vowels, in a case form may_hold lets through: that needs a case key other than
  // the word's own that is the same stripped of accents. A user's "de" or "con" is no
  // accented form of "de" or "con", whose answers then stay the ones every user shares.
  bool may_hold_accented(std::string_view word) const {
    if (!case_keys) return true;
    std::string key(word);
    if (!lower_latin1(key) || std::any_of(key.begin(), key.end(), [](char c) {
          const auto byte = static_cast<unsigned char>(c);
          return byte < 0x80 && (byte < 'a' || byte > 'z');
        })) {
      return true;
    }
    const std::string stripped = strip_accents(key);
    std::lock_guard lock(checkers.front().mutex);
    const auto found = accent_keys.find(stripped);
    if (found == accent_keys.end()) return false;
    return found->second > (case_keys->contains(key) ? 1u : 0u);
  }

  mutable std::vector<Checker> checkers;
  // Until the engine is made; under the only checker's lock.
  mutable Loader loader;
  mutable std::vector<std::string> deferred_words;
  // Only for an engine with one checker; under its lock.
  std::optional<std::unordered_set<std::string>> case_keys;
  // The case keys stripped of accents, each with how many case keys strip to it.
  std::unordered_map<std::string, std::uint32_t> accent_keys;
  // Bounds the memory of remembered answers; a dictation holds a few hundred words.
  base::ShardedMemo<bool> checked{20000};
};

// The loaded texts, the engine every dictionary made from them shares, and the words added
// to it.
struct SpellDictionary::Shared {
  // Copies of the texts, unless they last as long as the program.
  std::string affix_copy;
  std::string words_copy;
  std::string_view affix;
  std::string_view words;
  std::string probe;
  std::vector<std::string> break_patterns;
  // Some break pattern is made of letters only, so that it may split a word of letters.
  bool breaks_words_of_letters = false;
  std::string plain_word_affix;  // for the engines of users' words
  std::unique_ptr<Engine> engine;

  std::mutex added_mutex;
  // The added words one after the other, and each one's length: far smaller than a string
  // per word for the thousands of clinical words.
  std::string added;
  std::vector<std::uint32_t> added_lengths;
  std::size_t longest_added = 0;

  std::vector<std::string> added_words() {
    std::lock_guard lock(added_mutex);
    std::vector<std::string> words;
    words.reserve(added_lengths.size());
    std::size_t at = 0;
    for (std::uint32_t length : added_lengths) {
      words.push_back(added.substr(at, length));
      at += length;
    }
    return words;
  }
};

SpellDictionary::SpellDictionary(Key, std::shared_ptr<Shared> shared, std::unique_ptr<Engine> own)
    : shared_(std::move(shared)), own_(std::move(own)) {}

SpellDictionary::~SpellDictionary() = default;

base::Result<std::unique_ptr<SpellDictionary>> SpellDictionary::load(std::string_view affix_text,
                                                                     std::string_view word_text,
                                                                     std::size_t engines) {
  auto shared = std::make_shared<Shared>();
  shared->affix_copy = std::string(affix_text);
  shared->words_copy = std::string(word_text);
  return load_shared(std::move(shared), shared->affix_copy, shared->words_copy, engines);
}

base::Result<std::unique_ptr<SpellDictionary>> SpellDictionary::load_lasting(
    std::string_view affix_text, std::string_view word_text, std::size_t engines) {
  auto loaded = load_shared(std::make_shared<Shared>(), affix_text, word_text, engines);
  // The engines hold the words now; the texts are read again only for another engine.
  base::release_resident_pages(affix_text);
  base::release_resident_pages(word_text);
  return loaded;
}

base::Result<std::unique_ptr<SpellDictionary>> SpellDictionary::load_shared(
    std::shared_ptr<Shared> shared, std::string_view affix_text, std::string_view word_text,
    std::size_t engines) {
  shared->affix = affix_text;
  shared->words = word_text;
  shared->probe = first_plain_word(word_text);
  auto engine = load_engines(shared->affix, shared->words, shared->probe, engines);
  if (!engine) return engine.error();
  shared->engine = std::make_unique<Engine>(std::move(engine).value());
  shared->break_patterns = break_patterns(shared->affix);
  shared->breaks_words_of_letters =
      std::any_of(shared->break_patterns.begin(), shared->break_patterns.end(),
                  [](std::string_view pattern) { return may_occur_in_word_of_letters(pattern); });
  shared->plain_word_affix = plain_word_affix(shared->affix);
  return std::make_unique<SpellDictionary>(Key{}, std::move(shared), nullptr);
}

bool SpellDictionary::check(std::string_view word) const {
  if (shared_->engine->check(word)) return true;
  return own_ && check_own(word);
}

bool SpellDictionary::check_own(std::string_view word) const {
  if (own_->check(word)) return true;
  return check_split(word, 0);
}

// One engine with every word would also accept a word whose parts around a break pattern
// ("-") are known, each part in either engine; the engines alone do that only for parts
// that both lie in the same one. This follows the engine's own rules for breaking.
bool SpellDictionary::check_split(std::string_view word, int depth) const {
  const std::vector<std::string>& patterns = shared_->break_patterns;
  if (patterns.empty() || depth > 10) return false;
  std::size_t breaks = 0;
  for (const std::string& pattern : patterns) {
    for (std::size_t at = word.find(pattern); at != std::string_view::npos;
         at = word.find(pattern, at + pattern.size())) {
      ++breaks;
    }
  }
  if (breaks == 0 || breaks >= 10) return false;
  auto known = [&](std::string_view part) {
    return shared_->engine->check(part) || own_->check(part) || check_split(part, depth + 1);
  };
  const std::size_t length = word.size();
  for (const std::string& pattern : patterns) {
    const std::size_t size = pattern.size();
    if (size == 1 || size > length) continue;
    if (pattern.front() == '^' && word.substr(0, size - 1) == std::string_view(pattern).substr(1) &&
        known(word.substr(size - 1))) {
      return true;
    }
    if (pattern.back() == '$' &&
        word.substr(length - size + 1) == std::string_view(pattern).substr(0, size - 1) &&
        known(word.substr(0, length - size + 1))) {
      return true;
    }
  }
  for (const std::string& pattern : patterns) {
    const std::size_t size = pattern.size();
    const std::size_t found = word.find(pattern);
    if (found == std::string_view::npos || found == 0 || found >= length - size) continue;
    const std::size_t second = word.find(pattern, found + 1);
    if (second != std::string_view::npos && second > 0 && second < length - size) {
      if (!known(word.substr(second + size))) break;
      if (known(word.substr(0, second))) return true;
    }
    if (!known(word.substr(found + size))) continue;
    if (known(word.substr(0, found))) return true;
  }
  return false;
}

std::vector<std::string> SpellDictionary::suggest(std::string_view word) const {
  if (!own_) return shared_->engine->suggest(word);
  if (const Engine* engine = whole()) return engine->suggest(word);
  return shared_->engine->suggest(word);
}

const SpellDictionary::Engine* SpellDictionary::whole() const {
  std::call_once(whole_once_, [this] {
    auto engine = load_engines(shared_->affix, shared_->words, shared_->probe, 1);
    if (!engine) return;  // no memory for it: the shared engine suggests alone
    auto loaded = std::make_unique<Engine>(std::move(engine).value());
    for (const std::string& word : shared_->added_words()) loaded->add(word);
    for (const std::string& word : own_words_) loaded->add(word);
    whole_ = std::move(loaded);
  });
  return whole_.get();
}

bool SpellDictionary::add(std::string_view word) {
  if (own_) {
    if (!own_->add(word)) return false;
    own_words_.emplace_back(word);
    own_longest_ = std::max(own_longest_, letters_of(word));
    if (whole_) whole_->add(word);
    return true;
  }
  if (!shared_->engine->add(word)) return false;
  std::lock_guard lock(shared_->added_mutex);
  shared_->added.append(word);
  shared_->added_lengths.push_back(static_cast<std::uint32_t>(word.size()));
  shared_->longest_added = std::max(shared_->longest_added, letters_of(word));
  return true;
}

base::Result<std::unique_ptr<SpellDictionary>> SpellDictionary::copy() const {
  auto loaded = load(shared_->affix, shared_->words);
  if (!loaded) return loaded.error();
  std::unique_ptr<SpellDictionary> copy = std::move(loaded).value();
  std::vector<std::string> added = shared_->added_words();
  added.insert(added.end(), own_words_.begin(), own_words_.end());
  for (const std::string& word : added) copy->add(word);
  return copy;
}

base::Result<std::unique_ptr<SpellDictionary>> SpellDictionary::with_words(
    const std::vector<std::string>& words) const {
  // A word given twice adds nothing to what the engine accepts.
  std::vector<std::string_view> all;
  all.reserve(own_words_.size() + words.size());
  std::unordered_set<std::string_view> seen(all.capacity());
  for (const std::vector<std::string>* list : {&own_words_, &words}) {
    for (const std::string& word : *list) {
      if (seen.insert(word).second) all.push_back(word);
    }
  }
  auto made = std::make_unique<SpellDictionary>(Key{}, shared_, nullptr);
  if (all.empty()) return made;
  // The engine needs one word in its word file; the rest are added as add() adds them.
  // It is made when a check first gets past the case keys below, which most dictations
  // never do: made with the user's processor, its tables and words pushed the text
  // steps' own data out of the processor's caches, and the user's first dictation ran cold.
  made->own_ = std::make_unique<Engine>(
      [affix = shared_->plain_word_affix, first = word_file_line(all.front())] {
        return load_engines(affix, "1\n" + first + "\n", {}, 1);
      });
  if (shared_->plain_word_affix == "SET UTF-8\nFLAG UTF-8\n" ||
      shared_->plain_word_affix == "SET UTF-8\n") {
    made->own_->case_keys.emplace();
    made->own_->keep_case_key(all.front());
  }
  made->own_words_.reserve(all.size());
  made->own_words_.emplace_back(all.front());
  made->own_longest_ = letters_of(all.front());
  std::span<const std::string_view> rest(all.begin() + 1, all.end());
  for (std::string_view word : made->own_->add_each(rest)) {
    made->own_words_.emplace_back(word);
    made->own_longest_ = std::max(made->own_longest_, letters_of(word));
  }
  return made;
}

bool SpellDictionary::own_words_may_accept_accented(std::string_view word) const {
  if (!own_) return false;
  return shared_->breaks_words_of_letters || own_->may_hold_accented(word);
}

std::size_t SpellDictionary::longest_added_word() const {
  std::lock_guard lock(shared_->added_mutex);
  return std::max(shared_->longest_added, own_longest_);
}

}  // namespace talmora::text
