#include "talmora/text/spelling/spell_dictionary.hpp"

#include <hunspell.hxx>

#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace talmora::text {

struct SpellDictionary::Sources {
  std::string affix;
  std::string words;
};

namespace {

namespace fs = std::filesystem;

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

// The engine reads its dictionaries from files only: the texts go to a private folder
// that lives just as long as the load.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::random_device random;
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) return;
    for (int attempt = 0; attempt < 16; ++attempt) {
      fs::path candidate =
          base / ("norquill-hunspell-" + std::to_string(random()) + "-" + std::to_string(random()));
      if (fs::create_directory(candidate, ec)) {
        path_ = std::move(candidate);
        return;
      }
    }
  }
  ~TemporaryFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

bool write_text(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  return static_cast<bool>(out);
}

base::Result<std::unique_ptr<Hunspell>> load_engine(const std::string& affix,
                                                    const std::string& words) {
  if (first_line(affix) != "SET UTF-8") {
    return base::error("diccionario: archivo de afijos, línea 1: se esperaba «SET UTF-8»");
  }
  const std::string_view count = first_line(words);
  if (count.empty() || count.find_first_not_of("0123456789") != std::string_view::npos) {
    return base::error(
        "diccionario: archivo de palabras, línea 1: se esperaba el número de palabras");
  }

  TemporaryFolder folder;
  if (folder.path().empty()) {
    return base::error("diccionario: no se pudo crear la carpeta temporal");
  }
  const fs::path affix_path = folder.path() / "es_CO.aff";
  const fs::path words_path = folder.path() / "es_CO.dic";
  if (!write_text(affix_path, affix) || !write_text(words_path, words)) {
    return base::error("diccionario: no se pudieron escribir los archivos temporales");
  }
  auto engine = std::make_unique<Hunspell>(affix_path.c_str(), words_path.c_str());

  if (engine->get_dict_encoding() != "UTF-8") {
    return base::error("diccionario: archivo de afijos, línea 1: no se pudo leer");
  }
  const std::string probe = first_plain_word(words);
  if (!probe.empty() && !engine->spell(probe)) {
    return base::error("diccionario: archivo de palabras, línea 2: no se pudo leer");
  }
  return engine;
}

}  // namespace

SpellDictionary::SpellDictionary(Key, std::shared_ptr<const Sources> sources,
                                 std::unique_ptr<Hunspell> engine)
    : sources_(std::move(sources)), engine_(std::move(engine)) {}

SpellDictionary::~SpellDictionary() = default;

base::Result<std::unique_ptr<SpellDictionary>> SpellDictionary::load(std::string_view affix_text,
                                                                     std::string_view word_text) {
  auto sources =
      std::make_shared<const Sources>(Sources{std::string(affix_text), std::string(word_text)});
  auto engine = load_engine(sources->affix, sources->words);
  if (!engine) return engine.error();
  return std::make_unique<SpellDictionary>(Key{}, std::move(sources), std::move(engine).value());
}

bool SpellDictionary::check(std::string_view word) const {
  // Bounds the memory of remembered answers; a dictation holds a few hundred words.
  constexpr std::size_t kRememberedAnswers = 20000;
  std::string key(word);
  std::lock_guard lock(mutex_);
  if (auto it = checked_.find(key); it != checked_.end()) return it->second;
  const bool known = engine_->spell(key);
  if (checked_.size() >= kRememberedAnswers) checked_.clear();
  checked_.emplace(std::move(key), known);
  return known;
}

std::vector<std::string> SpellDictionary::suggest(std::string_view word) const {
  std::lock_guard lock(mutex_);
  return engine_->suggest(std::string(word));
}

bool SpellDictionary::add(std::string_view word) {
  std::lock_guard lock(mutex_);
  if (engine_->add(std::string(word)) != 0) return false;
  added_.emplace_back(word);
  checked_.clear();
  return true;
}

base::Result<std::unique_ptr<SpellDictionary>> SpellDictionary::copy() const {
  auto engine = load_engine(sources_->affix, sources_->words);
  if (!engine) return engine.error();
  auto copy = std::make_unique<SpellDictionary>(Key{}, sources_, std::move(engine).value());
  std::vector<std::string> added;
  {
    std::lock_guard lock(mutex_);
    added = added_;
  }
  for (const std::string& word : added) copy->add(word);
  return copy;
}

}  // namespace talmora::text
