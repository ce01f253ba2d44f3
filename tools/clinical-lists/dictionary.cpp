/*
 * Finds the accented Spanish spellings of a word by joining two sources: the word list that the
 * external unmunch program prints, and a libhunspell checker opened on the same two files.
 * Dictionary::load fills both before any lookup. forms_of starts from the expanded list, tries
 * generated variants against the checker and caches the result per plain key; it writes that cache
 * although it is const, so concurrent callers need their own lock. Capitalized entries are held
 * apart and reach only plain_words_ending_in.
 */
#include "dictionary.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <hunspell/hunspell.hxx>
#include <set>

#include "talmora/base/unicode.hpp"
#include "words.hpp"

extern char** environ;

namespace clinical_lists {
namespace {

// Runs a program found on PATH with the arguments and returns what it wrote to standard
// output; standard error goes to /dev/null. nullopt when it cannot start or fails.
std::optional<std::string> run_capture(const std::vector<std::string>& argv) {
  int pipe_fds[2];
  // Close-on-exec keeps both raw pipe ends out of the program; the copy that dup2 makes as its
  // standard output lacks the flag and stays open.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its own write end, or the read below would never see the end of the
  // output.
  close(pipe_fds[1]);
  if (spawned != 0) {
    close(pipe_fds[0]);
    return std::nullopt;
  }
  std::string out;
  char buffer[65536];
  // Drained before waitpid: a program that has filled the pipe blocks until someone reads, so
  // waiting first could hang both sides.
  for (;;) {
    const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipe_fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

}  // namespace

// Defined here because destroying the unique_ptr needs the complete Hunspell type, which the
// header only declares. A moved-from Dictionary has no engine, so accepts must not be called on
// it.
Dictionary::~Dictionary() = default;
Dictionary::Dictionary(Dictionary&&) noexcept = default;
Dictionary& Dictionary::operator=(Dictionary&&) noexcept = default;

std::optional<Dictionary> Dictionary::load(const std::filesystem::path& folder,
                                           std::string& error) {
  const std::string aff = (folder / "es_CO.aff").string();
  const std::string dic = (folder / "es_CO.dic").string();
  if (!std::filesystem::exists(aff) || !std::filesystem::exists(dic)) {
    error = "no se encuentra el diccionario es_CO en " + folder.string();
    return std::nullopt;
  }
  // unmunch takes the .dic file first, while the Hunspell constructor below takes the .aff file
  // first.
  const auto expanded = run_capture({"unmunch", dic, aff});
  if (!expanded) {
    error = "unmunch (hunspell-tools) no pudo expandir el diccionario";
    return std::nullopt;
  }
  Dictionary d;
  d.engine_ = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
  std::string_view rest = *expanded;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    const std::string_view form = talmora::base::trim_white_space(line);
    if (form.empty()) continue;
    // Forms with a capital are names (Bogotá, Alarcón), not spellings of a lower-case word.
    if (std::any_of(form.begin(), form.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) ||
        lower(form) != form) {
      d.plain_names_.insert(plain_key(form));
      continue;
    }
    auto& forms = d.forms_by_key_[plain_key(form)];
    if (std::find(forms.begin(), forms.end(), form) == forms.end()) forms.emplace_back(form);
  }
  for (auto& [key, forms] : d.forms_by_key_) std::sort(forms.begin(), forms.end());
  return d;
}

std::vector<std::string> Dictionary::plain_words_ending_in(
    const std::vector<std::string>& endings) const {
  const auto ends_so = [&](const std::string& key) {
    return std::any_of(endings.begin(), endings.end(),
                       [&](const std::string& e) { return key.ends_with(e); });
  };
  std::set<std::string> out;
  for (const auto& [key, forms] : forms_by_key_) {
    if (ends_so(key)) out.insert(key);
  }
  for (const std::string& key : plain_names_) {
    if (ends_so(key)) out.insert(key);
  }
  return {out.begin(), out.end()};
}

namespace {

// The spellings of a plain key with ñ for any n before a vowel (at most three of them),
// each then bare, with one acute accent on any vowel, or with ü in gue/gui.
std::vector<std::u32string> spelling_variants(const std::u32string& key) {
  const auto is_vowel = [](char32_t c) {
    return std::u32string_view(U"aeiou").find(c) != std::u32string_view::npos;
  };
  std::vector<std::size_t> ns;
  for (std::size_t i = 0; i + 1 < key.size(); ++i) {
    if (key[i] == U'n' && is_vowel(key[i + 1]) && ns.size() < 3) ns.push_back(i);
  }
  std::vector<std::u32string> bases;
  // Each bit of mask decides one n, so three of them give at most 8 bases. For "nino", ns is {0,
  // 2} and mask 2 sets only the second bit, which turns position 2 into ñ: "niño".
  for (unsigned mask = 0; mask < (1u << ns.size()); ++mask) {
    std::u32string b = key;
    for (std::size_t k = 0; k < ns.size(); ++k) {
      if (mask & (1u << k)) b[ns[k]] = U'ñ';
    }
    bases.push_back(std::move(b));
  }
  static const std::u32string_view kPlain = U"aeiou";
  static const std::u32string_view kAcute = U"áéíóú";
  std::vector<std::u32string> out;
  for (const std::u32string& b : bases) {
    out.push_back(b);
    for (std::size_t i = 0; i < b.size(); ++i) {
      const std::size_t v = kPlain.find(b[i]);
      if (v == std::u32string_view::npos) continue;
      std::u32string accented = b;
      accented[i] = kAcute[v];
      out.push_back(std::move(accented));
      // The diaeresis goes on the untouched base, so a variant has an acute or a ü, never both:
      // "pinguino" yields "pingüino" from the u at position 4.
      if (b[i] == U'u' && i > 0 && b[i - 1] == U'g' && i + 1 < b.size() &&
          (b[i + 1] == U'e' || b[i + 1] == U'i')) {
        std::u32string diaeresis = b;
        diaeresis[i] = U'ü';
        out.push_back(std::move(diaeresis));
      }
    }
  }
  return out;
}

}  // namespace

const std::vector<std::string>& Dictionary::forms_of(std::string_view word) const {
  const std::string key = plain_key(word);
  // Empty results are cached too. The returned reference survives later insertions, since an
  // unordered_map does not move its elements when it rehashes.
  if (const auto done = checked_.find(key); done != checked_.end()) return done->second;
  std::vector<std::string> forms;
  if (const auto it = forms_by_key_.find(key); it != forms_by_key_.end()) forms = it->second;
  const std::u32string chars = talmora::base::to_u32(key);
  // Other keys, and those above 40 characters, skip the variants and keep just their expanded
  // forms; the cap bounds the spell checks per word.
  const bool checkable = is_spanish_letters(key) && chars.size() <= 40;
  if (checkable) {
    for (const std::u32string& variant : spelling_variants(chars)) {
      const std::string spelled = talmora::base::to_utf8(variant);
      if (std::find(forms.begin(), forms.end(), spelled) == forms.end() && accepts(spelled)) {
        forms.push_back(spelled);
      }
    }
  }
  std::sort(forms.begin(), forms.end());
  return checked_.emplace(key, std::move(forms)).first->second;
}

bool Dictionary::has_form(std::string_view word) const {
  const auto& forms = forms_of(word);
  return std::find(forms.begin(), forms.end(), word) != forms.end();
}

bool Dictionary::is_glued_typo(std::string_view word) const {
  for (std::string_view glue : {"del", "por"}) {
    // At least 4 bytes must follow the glue. "portener" has 8 bytes, above the minimum of 7; it
    // counts as glued if the whole is rejected and "tener" accepted.
    if (word.size() >= glue.size() + 4 && word.starts_with(glue) && !accepts(word) &&
        accepts(word.substr(glue.size()))) {
      return true;
    }
  }
  return false;
}

bool Dictionary::accepts(std::string_view word) const {
  return engine_->spell(std::string(word));
}

}  // namespace clinical_lists
